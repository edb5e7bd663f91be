#pragma once

#include <QDialog>

#include <optional>
#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QPushButton;

// The small "Select File" window in which a font field offers the converted fonts and the
// built-in ones. It is not modal: showing returns at once and OK is answered later through
// okPressed. OK, Cancel and the close box only hide it.
class kvfiledialog : public QDialog {
    Q_OBJECT
public:
    kvfiledialog(QWidget* parent, const std::vector<std::string>& filelist, const std::string& extensions,
                 const std::string& workfolder, const std::string& fontfolder);

    void setSelectedFile(const std::string& path);
    const std::optional<std::string>& getSelectedFile() const { return selectedfile; }
    void setFileList(const std::vector<std::string>& list);
    const std::vector<std::string>& offered() const { return prefilelist; }

    void okbuttonActionPerformed();
    void cancelbuttonActionPerformed();

    QComboBox* fileList() const { return filelist; }
    QPushButton* okButton() const { return okbutton; }
    QPushButton* cancelButton() const { return cancelbutton; }

signals:
    // After OK has set the selected file and hidden the window.
    void okPressed();

public slots:
    // Escape and the close box hide the window and keep the selected file.
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QComboBox* filelist;
    QPushButton* okbutton;
    QPushButton* cancelbutton;
    QLabel* jLabel1;
    QLabel* jLabel2;
    QLabel* jLabel3;
    std::optional<std::string> selectedfile;
    std::vector<std::string> prefilelist;
    std::string workfolder;
    std::string fontfolder;
    std::string extensions;
};
