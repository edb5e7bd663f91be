#pragma once
// The main object of the editor program: owns the main window, its menus, every dialog (each a
// class of its own that holds its controls and handlers), the fonts and images, the effect
// editor, the catalogue and the applet-type table.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QFont>
#include <QObject>
#include <QPixmap>
#include <QTimer>

#include "editor/kvmainobject.h"
#include "editor/model/kvvelumoparser.h"
#include "shell/model/kvappletcatalog.h"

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
struct kvsettings;

class velumo : public QObject, public kvmainobject {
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
    void showErrorMessage(const std::string& text);
    void updateFontList();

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

    // What the editor and the later features read.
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
    void saveSettings();

    // The mail client's credentials for one send of the e-mail dialog.
    struct SendMailDialogAuthenticator;

    // Preview and browser (velumo_browser.cpp).
    // Opens the page system folder + "documentation/" + page in the browser.
    void openHelpPage(const std::string& page);
    // Opens `file` of `folder` in the browser through the page server (a file:// address when
    // the server cannot run).
    void openPage(const std::string& folder, const std::string& file);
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
    // The dialogs show and change the settings and reach the shell's services.
    friend class kvsettingsdialog;
    friend class kvscreensaverdialog;
    friend class kvsendmaildialog;
    friend class kvconvertfontdialog;

    void loadSettings();
    void createEditor();
    void readAppletDefinitions();
    void initializeMenu();
    void passFontListToEditor();
    // The effect the tree buttons act on, or none.
    QTreeWidgetItem* selectedEffect() const;
    // No settings file was found at start-up.
    bool firstrun = false;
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

    // Settings and their defaults (read and written by the settings feature).
    bool usedefaultbrowser = true;
    std::optional<std::string> browserpath;
    bool browserkill = true;
    bool showhelpfilesinbrowser = true;
    bool createscreensaver = false;
    std::optional<std::string> screensaverextension = std::string("scr");
    std::string screensaverreadmepath, screensaveraboutpath;
    // A text setting that is none ("smtpserver=" in the file) leaves its dialog field as it was.
    std::optional<std::string> smtpserver = std::string(), smtpusername = std::string(), smtppassword = std::string();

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
    kvsettings settingsFromFields() const;
    void fieldsFromSettings(const kvsettings& settings);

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
    // The title of the one open dialog every "..." and File > Open share.
    static constexpr const char* openfiletitle = "Open File...";

    QTimer splashtimer{this};
    // Every wait window shown so far; they stay (hidden) until the end of the run.
    std::vector<std::unique_ptr<JBriefMessage>> briefmessages;
};
