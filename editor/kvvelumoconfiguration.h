#pragma once
// The effect editor: a tab folder with one page per section of the effect's parameter
// definitions, one labelled control per parameter, a status line and the buttons
// "Create Applet", "Help" and "Generator Log". The shell creates one (kvvelumoconfiguration2)
// and hands it every project the user opens with setProject.
//
// The widgets only show and forward: the project is a kvprojectplan, built and checked in full
// before the shown project is replaced, and "Create Applet" copies the controls' values into
// that plan for kveffectdatawriter.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QFont>
#include <QPixmap>
#include <QWidget>

#include "editor/kvgenerationdriver.h"
#include "editor/model/kvparameterreader.h"
#include "editor/model/kvprojectplan.h"
#include "editor/model/kvvelumoparser.h"

class QFontMetrics;
class QLabel;
class QLineEdit;
class QTabWidget;
class kvbutton;
class kvmainobject;
class kvvelumogeneratorlogdialog;

// A message for the status line, which is one row of a fixed width. Our messages end with what
// to do, so the pieces that can grow without bound (a parameter's name, typed text, a list of
// files) give way instead of that end; the log gets the whole message.
struct kvstatustext {
    struct piece {
        QString text;
        bool shortens = false;
        Qt::TextElideMode cut = Qt::ElideRight;
    };
    std::vector<piece> pieces;
    // The message in full, when it says more than its short form; else the pieces joined.
    QString whole;

    kvstatustext& add(const QString& text) { return pieces.push_back({text, false}), *this; }
    // A name or a list keeps its beginning; typed text or a message of its own, both ends.
    kvstatustext& variable(const QString& text, Qt::TextElideMode cut = Qt::ElideRight) {
        return pieces.push_back({text, true, cut}), *this;
    }
    kvstatustext& explained(const QString& text) { return whole = text, *this; }
    QString full() const;
    // The text as shown in `width` pixels: the shortening pieces share what the others leave,
    // the shorter keeping all it needs; a text that fits stays as it is.
    QString fitted(const QFontMetrics& metrics, int width) const;
};

class kvvelumoconfiguration : public QWidget, public kvvelumoparser {
    Q_OBJECT
public:
    static constexpr int editorwidth = 640;
    static constexpr int editorheight = 460;

    kvvelumoconfiguration(QWidget* parent, int style, const QFont& font, const QFont& font1, const QFont& font2,
                          const QFont& font3, const QPixmap& imtestap, const QPixmap& imhelp, const QPixmap& imlog,
                          QWidget* parentshell, kvmainobject* daddy);
    ~kvvelumoconfiguration() override;

    // Sets up a project. False, with the shown project left as it was, when the effect data
    // lacks "<APPLETINFO>" or the type's end marker, or when the data or the definitions cannot
    // make an editor (the reason goes to standard output).
    bool setProject(const std::vector<std::string>& filelist, const std::string& definitions, const std::string& data,
                    const std::string& type, kvapplettypetable& table, const std::string& systemfolder,
                    const std::string& workfolder, const std::string& templatefolder);
    // Removes the shown project's controls.
    void clearVariables();

    void updateAllFileLists(const std::vector<std::string>& list);
    void setWorkFolder(const std::string& folder);
    std::optional<std::string> getAppletFileName() const;
    void setAppletFileName(const std::string& text);

    void applethelp_Clicked();
    void testa_Clicked() { updateApplet(); }
    void generatorlog_Clicked();

    // Collects the effect data, sends it to the generation driver and shows the answer.
    void updateApplet();
    // Why the form cannot be generated as it stands: a character the movie's code page lacks,
    // or a stage size or font size that is no whole number. None when it can.
    std::optional<kvstatustext> inputProblem() const;
    // Whether the form shows values that the project file does not hold yet: edits since the
    // project was opened or last generated.
    bool hasUnsavedEdits() const;
    // The effect data for the controls' current values.
    std::string collectEffectData() const;

    // The generation itself: the subclass's.
    virtual std::optional<std::string> postCtrlDB(const std::string& target, const kvrequestpairs& pairs) = 0;
    virtual void finishAppletUpdate(bool ok, const std::vector<std::string>& lines) = 0;

    // The time written as "created"; tests fix it.
    std::function<int64_t()> clock;

    // What tests and the shell look at.
    const kvprojectplan& project() const { return plan; }
    QTabWidget* sectionsFolder() const { return sections; }
    QWidget* controlOf(const std::string& name) const;
    QLabel* statusLine() const { return messages; }
    kvbutton* createButton() const { return testa; }
    kvbutton* helpButton() const { return applethelp; }
    kvbutton* logButton() const { return generatorlogbutton; }
    kvvelumogeneratorlogdialog* logWindow() const { return generatorlogdlg; }
    const std::string& getApplettype() const { return applettype; }
    kvgenerationcontext generationContext() const;

protected:
    // A text of the status line as it is (the texts the status line has always shown), or one
    // that the line shortens where needed; what it cannot show goes at the end of the log window.
    void showStatus(const std::string& text);
    void showStatus(const kvstatustext& text);

private:
    // The generation behind updateApplet; true when it succeeded.
    bool generate();
    void parseFlashParameterCode(const kvprojectplan& next);
    void addSections(const std::vector<std::string>& names);
    QWidget* createControl(QWidget* page, const kvcontrolspec& c);
    std::string fontsfolder() const;
    // The plan with every control's current value.
    kvprojectplan currentValues() const;
    // The form's effect data at a fixed time, to compare states of the form; none when it
    // cannot be written.
    std::optional<std::string> formState() const;

    kvmainobject* daddy;
    QWidget* parentshell;
    QFont font, font1, font2, font3;

    QLabel* messages;
    kvbutton* testa;
    kvbutton* applethelp;
    kvbutton* generatorlogbutton;
    kvvelumogeneratorlogdialog* generatorlogdlg;
    // The log window's text of the last generation, without a message added to it since.
    std::string generationlog;
    QTabWidget* sections = nullptr;
    std::vector<QWidget*> sectioncomposites;

    std::vector<std::string> serverfiles;
    std::string systemfolder, workfolder, templatepath;
    std::vector<std::string> fontlist;
    kvparameterreader allparameters;
    kvprojectplan plan;
    std::vector<QWidget*> controls;  // one per plan control (a label for fonts, none when not shown)
    QLineEdit* appletfilenamefield = nullptr;
    // The form's state when its values were last in the project file.
    std::optional<std::string> savedstate;
};

// The editor the shell creates: the generation goes to the driver it is given.
class kvvelumoconfiguration2 : public kvvelumoconfiguration {
    Q_OBJECT
public:
    using kvvelumoconfiguration::kvvelumoconfiguration;

    // Not owned; without a driver "Create Applet" gets no answer.
    void setGenerationDriver(kvgenerationdriver* driver) { this->driver = driver; }

    std::optional<std::string> postCtrlDB(const std::string& target, const kvrequestpairs& pairs) override;
    void finishAppletUpdate(bool ok, const std::vector<std::string>& lines) override;

private:
    kvgenerationdriver* driver = nullptr;
};
