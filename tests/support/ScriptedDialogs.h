#pragma once
// A stand-in for the program's dialogs: it records every box and file dialog that the code
// under test opens and answers from a script, so no test ever waits on a modal window.
// Include only from Qt test suites (it needs the platform library).

#include <deque>
#include <vector>

#include <QString>

#include "platform/Dialogs.h"

class ScriptedDialogs : public platform::Dialogs {
public:
    enum class Kind { Error, OkCancel, WarningOkCancel, YesNo, Information, OpenFile, SaveFile, ChooseFolder };

    struct Call {
        Kind kind;
        QWidget* parent;
        QString title;
        QString text;
        platform::FileRequest request;  // file dialogs; for ChooseFolder only title and folder
    };

    // Installs itself as the current dialogs for its lifetime.
    ScriptedDialogs() { platform::setDialogs(this); }
    ~ScriptedDialogs() override { platform::setDialogs(nullptr); }
    ScriptedDialogs(const ScriptedDialogs&) = delete;
    ScriptedDialogs& operator=(const ScriptedDialogs&) = delete;

    // Queued answers, used in order by the boxes that ask (OK/Cancel, warnings, Yes/No) and by the file
    // dialogs (a text; empty means cancelled). An empty queue answers Cancel, No or cancelled.
    void answer(bool yes) { choices.push_back(yes); }
    void answerFile(const QString& path) { files.push_back(path); }

    std::vector<Call> calls;

    int count(Kind kind) const {
        int n = 0;
        for (const Call& c : calls) n += c.kind == kind;
        return n;
    }
    // Text of the last error box, or empty when none was shown.
    QString lastError() const {
        for (auto it = calls.rbegin(); it != calls.rend(); ++it)
            if (it->kind == Kind::Error) return it->text;
        return {};
    }

    void error(QWidget* parent, const QString& text) override {
        calls.push_back({Kind::Error, parent, "Error!", text, {}});
    }
    bool okCancel(QWidget* parent, const QString& title, const QString& text) override {
        calls.push_back({Kind::OkCancel, parent, title, text, {}});
        return nextChoice();
    }
    bool warningOkCancel(QWidget* parent, const QString& title, const QString& text) override {
        calls.push_back({Kind::WarningOkCancel, parent, title, text, {}});
        return nextChoice();
    }
    bool yesNo(QWidget* parent, const QString& title, const QString& text) override {
        calls.push_back({Kind::YesNo, parent, title, text, {}});
        return nextChoice();
    }
    void information(QWidget* parent, const QString& title, const QString& text) override {
        calls.push_back({Kind::Information, parent, title, text, {}});
    }
    QString openFile(QWidget* parent, const platform::FileRequest& request) override {
        calls.push_back({Kind::OpenFile, parent, request.title, {}, request});
        return nextFile();
    }
    QString saveFile(QWidget* parent, const platform::FileRequest& request) override {
        calls.push_back({Kind::SaveFile, parent, request.title, {}, request});
        return nextFile();
    }
    QString chooseFolder(QWidget* parent, const QString& title, const QString& folder) override {
        platform::FileRequest request;
        request.title = title;
        request.folder = folder;
        calls.push_back({Kind::ChooseFolder, parent, title, {}, request});
        return nextFile();
    }

private:
    bool nextChoice() {
        if (choices.empty()) return false;
        bool c = choices.front();
        choices.pop_front();
        return c;
    }
    QString nextFile() {
        if (files.empty()) return {};
        QString f = files.front();
        files.pop_front();
        return f;
    }

    std::deque<bool> choices;
    std::deque<QString> files;
};
