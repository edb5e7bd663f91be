#pragma once

#include <QFont>
#include <QWidget>

#include <string>
#include <vector>

class QLineEdit;
class QPushButton;
class kvfiledialog;

// A file-name field with a "..." button. The chosen file is placed in the work folder, so the
// field only holds its bare name (or a built-in font name beginning with "_").
// Texts and folders are byte strings: a folder ends with a path separator and is joined
// directly with a name.
class kvfilefield : public QWidget {
    Q_OBJECT
public:
    kvfilefield(QWidget* parent, int style, const std::string& text, const std::string& workfolder,
                QWidget* dialogParent, const std::string& fontfolder, const std::string& extensions,
                const std::vector<std::string>& filelist, const QFont& font);

    void setText(const std::string& text);
    std::string getText() const;
    void setWorkFolder(const std::string& folder) { workfolder = folder; }
    const std::string& getWorkFolder() const { return workfolder; }
    void setFileList(const std::vector<std::string>& list);
    void setToolTipText(const std::string& text);
    void setBounds(int x, int y, int width, int height);

    // The "..." button's action.
    void widgetSelected();

    // Copies a whole file, reading all of it before the target is opened, so copying a file
    // onto itself leaves it intact. False on failure.
    static bool copyFile(const std::string& source, const std::string& destination);

    QLineEdit* input() const { return inputfield; }
    QPushButton* browseButton() const { return button; }
    // The font dialog, made when it is first needed: a list of thousands of fields would
    // otherwise build thousands of dialogs that are never opened.
    kvfiledialog* fontDialog();

    // The folder last browsed in any field's open-file dialog, with a trailing separator;
    // empty before the first choice.
    static const std::string& lastFolder();
    static void resetLastFolder();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void fontChosen();
    void browseForFile();
    // Places the file in the work folder under `name`; reports a failure. True when the
    // field may show the name.
    bool placeInWorkFolder(const std::string& source, const std::string& name);
    void layoutParts();

    QLineEdit* inputfield;
    QPushButton* button;
    kvfiledialog* filedialog = nullptr;
    QWidget* dialogParent;
    std::string workfolder;
    std::string fontfolder;
    std::string extensions;
    std::vector<std::string> filelist;
};
