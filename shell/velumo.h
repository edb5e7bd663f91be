#pragma once
// The main object of the editor program: owns the main window, its menus, every dialog (each a
// class of its own that holds its controls and handlers), the fonts and images, the effect
// editor, the catalogue and the applet-type table.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QFont>
#include <QObject>
#include <QPixmap>
#include <QTimer>

#include "editor/kvmainobject.h"
#include "editor/model/kvvelumoparser.h"
#include "shell/kvdialoghost.h"
#include "shell/model/kvappletcatalog.h"
#include "shell/model/kvsettings.h"

class QAction;
class QLabel;
class QMainWindow;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;
class JBriefMessage;
class kvaboutdialog;
class kvconvertfontdialog;
class kvprocess;
class kvpageserver;
class kvscreensaverdialog;
class kvsendmaildialog;
class kvsettingsdialog;
class kvvelumoconfiguration2;

class velumo : public QObject, public kvmainobject, public kvdialoghost {
    Q_OBJECT

public:
    velumo();
    explicit velumo(std::string systemfolder);
    ~velumo() override;

    // Builds the main window and runs the start-up; returns the main window.
    QMainWindow* open();
    void initializeAll();
    void createMenuBar();
    // The splash timer's action.
    void run();
    // The shell's modal error box: "Error!", the text and OK.
    void showErrorMessage(const std::string& text) override;
    void updateFontList() override;

    // About window (also the start-up splash).
    void vlaboutitemActionPerformed();

    void getAppletConfiguration();

    // The tree buttons: act only on an effect (a selected item without children).
    void previewappletbuttonActionPerformed();
    void editappletbuttonActionPerformed();

    // Menu commands; each feature has its own velumo_<feature>.cpp.
    void openexistingfileitemActionPerformed();
    void saveasitemActionPerformed();
    void settingsitemActionPerformed();
    void exititemActionPerformed();
    void convertfontsitemActionPerformed();
    void emailflashitemActionPerformed();
    void screensaveritemActionPerformed();
    void vlhelpitemActionPerformed();
    void tutorialitemActionPerformed();
    void previewAppletActionPerformed(QTreeWidgetItem* item);
    void itemDoubleClicked(QTreeWidgetItem* item);

    // What the editor, the dialogs and the later features read.
    const std::string& getProgramName() const override { return programname; }
    const std::string& getSystemFolder() const override { return systemfolder; }
    const std::string& getWorkFolder() const override { return workfolder; }
    const std::vector<std::string>& getFontList() const override { return fontlist; }
    QWidget* getShellWindow() const override;
    QMainWindow* getShell() const { return shell; }
    kvapplettypetable& getAppletTypes() { return appletconfiguration; }

    // The editor's calls into the shell.
    void executeLocalURL(const std::string& address) override;
    void runAppletBrowser(const std::string& path) override;
    void createScreenSaver(const std::string& name) override;
    void showBriefMessage(const std::string& text) override;
    void hideBriefMessage() override;

    // Settings (velumo_settings.cpp): "settings.dat". The settings and screen-saver dialogs
    // write what they confirm through saveSettings.
    void saveSettings() override;

    // Preview and browser (velumo_browser.cpp).
    // Opens the page system folder + "documentation/" + page in the browser.
    void openHelpPage(const std::string& page) override;
    // Opens `file` of `folder` in the browser through the page server (a file:// address when
    // the server cannot run); `shows`: the effect file it shows, when its name does not say.
    void openPage(const std::string& folder, const std::string& file, const std::string& shows = {});
    // The page server: a scripted one when set, else the program's own, started on first use.
    kvpageserver& pageServer();
    // The folders of the system folder a help page reaches when it is served from there: its
    // own, the player and the templates (its demo and the demo's pictures and sounds).
    static const std::vector<std::string> helpPageFolders;
    // Starts the browser on the address as it is (the settings' browser or the default one).
    void openInBrowser(const std::string& address);

    // Effect catalogue and projects (velumo_catalogue.cpp, velumo_projects.cpp).
    const kvappletcatalog::applettable& getAppletDefinitions() const { return appletdefinitions; }
    // A new project from the catalogue effect with this system name.
    void openNewFile(const std::string& systemname);
    void openExistingFile(const std::string& path);
    // Hands a project to the editor with the entries of `folder`, the project's folder; true when
    // the editor took it (an error box has said why not otherwise).
    bool setupPEQDialog(const std::string& definitions, const std::string& data, const std::string& systemname,
                        const std::string& applettype, const std::string& folder);
    void saveFileAs(const std::string& folder, const std::string& filename);

    // File > Exit ends the process through this; tests replace it.
    std::function<void(int)> exitProcess;
    // Whether the edited form may go (the program ends, or another project replaces it): true
    // unless the editor holds edits that are in no file yet and the user, asked, keeps them.
    // `question` is the box's last sentence, naming what would happen.
    bool mayDiscardEdits(const std::string& question = "Close the program without them?");

protected:
    // Closing the main window asks first, as File > Exit does.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void loadSettings();
    // Returns once the window system has put the shown main window on the screen (or after a
    // short while), so that a box can stand over it.
    void waitUntilShellPlaced();
    static constexpr int shellplacewaitmilliseconds = 2000;
    void createEditor();
    void readAppletDefinitions();
    void initializeMenu();
    void passFontListToEditor();
    // The effect the tree buttons act on, or none.
    QTreeWidgetItem* selectedEffect() const;
    QPixmap loadImage(const std::string& name) const;

    std::string programname = "Advanced Velumo";
    std::string systemfolder;
    bool systemfolderGiven = false;
    std::string workfolder;
    kvvelumoconfiguration2* conf = nullptr;
    kvapplettypetable appletconfiguration;
    std::vector<std::string> fontlist;

    QFont font, font1, font2, font3;
    QPixmap imtestap, imhelp, imlog, menuiconappleimg, menuiconclosedimg, menuiconopenimg, iconimage;

    // The user settings (velumo_settings.cpp); the settings, screen-saver and e-mail dialogs
    // work on this object.
    kvsettings settings;

    QMainWindow* shell = nullptr;
    QWidget* mainleftpanel = nullptr;
    QTreeWidget* applettree = nullptr;
    QPushButton* previewappletbutton = nullptr;
    QPushButton* editappletbutton = nullptr;
    QWidget* mainrightpanel = nullptr;
    QLabel* innermessagelabel = nullptr;
    QWidget* screensaverframe = nullptr;
    // Holds the editor; follows the right column's size.
    QWidget* editorscrollarea = nullptr;
    QAction* saveasitem = nullptr;

    // Dialogs, children of the main window; none until open builds them.
    kvsettingsdialog* SettingsDialog = nullptr;
    kvscreensaverdialog* ScreensaverDialog = nullptr;
    kvconvertfontdialog* ConvertFontDialog = nullptr;
    kvsendmaildialog* SendMailDialog = nullptr;
    kvaboutdialog* AboutVelumoDialog = nullptr;

    // The password could not go to protected storage this run; the user has been told once.
    bool smtppasswordsessiononlytold = false;
    // Protected storage holds a password that a cleared field must remove.
    bool smtppasswordinstore = false;

    // The browser started last, ended before the next page when `browserkill` is set
    // (velumo_browser.cpp).
    std::shared_ptr<kvprocess> openbrowser;
    std::unique_ptr<kvpageserver> pageserver;

    // Effect catalogue and projects (velumo_catalogue.cpp, velumo_projects.cpp).
    std::string templatesFolder() const;
    // Hides the placeholder, titles the window after the file and enables "Save File As ...".
    void showProject(const std::string& applettype, const std::string& filename);
    kvappletcatalog::categorytable categories;
    kvappletcatalog::applettable appletdefinitions;
    // The folder the save dialog chose last; empty leaves the first choice to the platform.
    std::string savefolder;

    QTimer splashtimer{this};
    // Every wait window shown so far; they stay (hidden) until the end of the run.
    std::vector<std::unique_ptr<JBriefMessage>> briefmessages;
};
