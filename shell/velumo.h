#pragma once
// The main object of the editor program: owns the main window, its menus, every dialog,
// the fonts and images, the effect editor, the catalogue and the applet-type table.
//
// Commands that belong to features not built yet are declared here and implemented in
// velumo_pending.cpp, where each says so in an error box; a feature replaces its entries there.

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
#include "editor/kvvelumoparser.h"

class QAction;
class QLabel;
class QMainWindow;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;
class JBriefMessage;
class kvvelumoconfiguration2;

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
    void defineAboutVelumoDialog();
    void vlaboutitemActionPerformed();
    void aboutvelumobuttonActionPerformed();

    void getAppletConfiguration();

    // The tree buttons: act only on an effect (a selected item without children).
    void previewappletbuttonActionPerformed();
    void editappletbuttonActionPerformed();

    // Menu commands and the features behind them (velumo_pending.cpp until built).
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

    // File > Exit ends the process through this; tests replace it.
    std::function<void(int)> exitProcess;

private:
    void defineSettingsDialog();
    void defineScreensaverDialog();
    void defineConvertFontDialog();
    void defineSendMailDialog();
    void loadSettings();
    void createEditor();
    void readAppletDefinitions();
    void initializeMenu();
    void createConvertFontFileField();
    void passFontListToEditor();
    // The effect the tree buttons act on, or none.
    QTreeWidgetItem* selectedEffect() const;
    // Says in the error box that a command is not part of this build yet.
    void notAvailable(const std::string& command);
    void placeAboutWindow();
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
    std::string screensaverreadmepath, screensaveraboutpath, smtpserver, smtpusername, smtppassword;

    QMainWindow* shell = nullptr;
    QWidget* mainleftpanel = nullptr;
    QTreeWidget* applettree = nullptr;
    QPushButton* previewappletbutton = nullptr;
    QPushButton* editappletbutton = nullptr;
    QWidget* mainrightpanel = nullptr;
    QLabel* innermessagelabel = nullptr;
    QWidget* screensaverframe = nullptr;
    QAction* saveasitem = nullptr;

    // Dialogs; none until their feature builds them.
    QWidget* SettingsDialog = nullptr;
    QWidget* ScreensaverDialog = nullptr;
    QWidget* ConvertFontDialog = nullptr;
    QWidget* SendMailDialog = nullptr;
    QWidget* AboutVelumoDialog = nullptr;
    QWidget* imageholderpanel = nullptr;
    QPixmap logoimage;

    QTimer splashtimer{this};
    // Every wait window shown so far; they stay (hidden) until the end of the run.
    std::vector<std::unique_ptr<JBriefMessage>> briefmessages;
};
