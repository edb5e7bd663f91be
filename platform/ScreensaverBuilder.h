#pragma once
// The screen-saver builder: a component found by its program id that takes four text
// properties (ScreenSaver, ReadMe, About, Movie) and builds on Build. Members are looked up by
// name at run time, as on an automation interface, so a caller's misspelling is a failure of
// the call and not of the build. Our own builder copies the saverstub program and appends the
// package that saverstub reads at start-up.

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

class QWidget;

namespace platform {

// The failures of creating or driving a builder; what() is the text the caller reports.
class BuilderError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class ScreensaverBuilder {
public:
    virtual ~ScreensaverBuilder() = default;
    // Property-put of a string property; unknown names throw BuilderError.
    virtual void setProperty(const std::string& name, const std::string& value) = 0;
    // Invokes a method without arguments; returns when it is done. Failures throw BuilderError.
    virtual void invoke(const std::string& name) = 0;
};

// The program id under which our own builder is registered.
inline constexpr const char* builderProgId = "Orvella.OrvellaX";

// Creates the builder registered under `progId`, hosted (hidden) in `host`; throws BuilderError
// when no builder is registered under it.
std::unique_ptr<ScreensaverBuilder> createScreensaverBuilder(QWidget* host, const std::string& progId);

// Tests register their own factory; an empty function goes back to the built-in one.
using BuilderFactory = std::function<std::unique_ptr<ScreensaverBuilder>(QWidget*, const std::string&)>;
void setScreensaverBuilderFactory(BuilderFactory factory);

// Our builder: ScreenSaver := a copy of `stubProgram` followed by the package holding the
// read-me and about files' texts (empty when a path is empty or cannot be read) and the movie.
class PackageBuilder : public ScreensaverBuilder {
public:
    explicit PackageBuilder(std::string stubProgram);
    void setProperty(const std::string& name, const std::string& value) override;
    void invoke(const std::string& name) override;
    void Build();

    std::string ScreenSaver, ReadMe, About, Movie;

private:
    std::string stub;
};

// Where the saverstub program is: beside the running program, else in the build tree's
// saverstub folder beside the running program's folder.
std::string saverstubProgram();

}  // namespace platform
