/*
 * Builds and runs the shell's main window. open creates the window, the dialogs that share the one
 * settings object, the effect tree with its Preview and Edit buttons, and the right panel. It then
 * calls initializeAll, which loads fonts, images, settings, the editor, the applet definitions and
 * the configuration. The about box serves as a splash, which splashtimer hides through run three
 * seconds later. eventFilter, installed on the window, the dialogs and the right panel, places
 * dialogs over the window, keeps the editor's scroll area filling the right panel, and asks before
 * a close discards edits. Exit goes through exitProcess.
 */
#include "shell/velumo.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QSysInfo>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "platform/Dialogs.h"
#include "qtconvert/FileNameBytes.h"
#include "qtconvert/Latin1.h"
#include "flash/util/CaseFolding.h"
#include "shell/JBriefMessage.h"
#include "shell/model/kvapplettypes.h"
#include "shell/kvaboutdialog.h"
#include "shell/kvconvertfontdialog.h"
#include "shell/kvdialogwindow.h"
#include "shell/kvfonts.h"
#include "shell/kvscreensaverdialog.h"
#include "shell/kvsendmaildialog.h"
#include "shell/kvsettingsdialog.h"
#include "editor/kvvelumoconfiguration.h"
#include "shell/kvpageserver.h"

velumo::velumo() {
    // std::_Exit ends the process without atexit handlers, static destructors or stream flushing,
    // so both kinds of output are flushed first.
    exitProcess = [](int code) {
        std::cout.flush();
        std::fflush(nullptr);
        std::_Exit(code);
    };
    splashtimer.setObjectName("splashtimer");
    splashtimer.setSingleShot(true);
    splashtimer.setInterval(3000);
    // The timer is single-shot, so run is called once, three seconds after start.
    connect(&splashtimer, &QTimer::timeout, this, &velumo::run);
}

// Delegates so the timer and exitProcess are set up, then marks the folder as given so open does
// not derive one.
velumo::velumo(std::string folder) : velumo() {
    systemfolder = std::move(folder);
    systemfolderGiven = true;
}

velumo::~velumo() {
    // The brief messages are destroyed while the window they were made for still exists.
    briefmessages.clear();
    delete shell;
}

QMainWindow* velumo::open() {
    shell = new QMainWindow(nullptr, Qt::Window);
    shell->setObjectName("shell");
    shell->installEventFilter(this);

    if (!systemfolderGiven) {
        // The folder that holds the executable; this search list has that single entry.
        const std::string searchlist = localpath(QDir::toNativeSeparators(QCoreApplication::applicationDirPath()));
        std::cout << "getting system folder" << std::endl;
        std::cout << searchlist << std::endl;
        // Takes the text up to the first ";", or all of it when there is none, and appends "/", so
        // workfolder and every image path are built by plain concatenation.
        systemfolder = searchlist.substr(0, searchlist.find(';')) + "/";
    }

    // createMenuBar and the dialogs must exist before initializeAll, which uses saveasitem,
    // ConvertFontDialog and AboutVelumoDialog.
    createMenuBar();
    SettingsDialog = new kvsettingsdialog(*this, settings);
    ScreensaverDialog = new kvscreensaverdialog(*this, settings);
    ConvertFontDialog = new kvconvertfontdialog(*this);
    SendMailDialog = new kvsendmaildialog(*this, settings);
    AboutVelumoDialog = new kvaboutdialog(shell, programname, systemfolder + "logo.jpg");
    // The about box is left out, so only these four dialogs are placed by eventFilter when shown.
    for (QWidget* dialog :
         std::initializer_list<QWidget*>{SettingsDialog, ScreensaverDialog, ConvertFontDialog, SendMailDialog})
        dialog->installEventFilter(this);

    auto* central = new QWidget(shell);
    auto* grid = new QHBoxLayout(central);
    grid->setContentsMargins(5, 5, 5, 5);
    grid->setSpacing(5);

    auto* left = new QFrame(central);
    mainleftpanel = left;
    left->setObjectName("mainleftpanel");
    left->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    left->setFixedWidth(180);
    auto* column = new QVBoxLayout(left);
    column->setContentsMargins(2, 2, 2, 2);
    column->setSpacing(2);
    applettree = new QTreeWidget(left);
    applettree->setObjectName("applettree");
    applettree->setHeaderHidden(true);
    // The column is as wide as its longest name, so no name is cut short: a name wider than the
    // column's room scrolls sideways, and its tool tip shows it whole.
    applettree->header()->setStretchLastSection(false);
    applettree->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    applettree->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    column->addWidget(applettree, 1);
    auto* buttons = new QHBoxLayout();
    buttons->setSpacing(0);
    previewappletbutton = new QPushButton("Preview", left);
    previewappletbutton->setObjectName("previewappletbutton");
    previewappletbutton->setToolTip("Preview the selected effect in your browser");
    editappletbutton = new QPushButton("Edit", left);
    editappletbutton->setObjectName("editappletbutton");
    editappletbutton->setToolTip("Edit the selected effect");
    for (QPushButton* b : {previewappletbutton, editappletbutton}) {
        b->setFixedHeight(20);
        // Both buttons start disabled; even when enabled, they act only on a leaf selected in the
        // tree.
        b->setEnabled(false);
        buttons->addWidget(b, 1);
    }
    column->addLayout(buttons);
    connect(previewappletbutton, &QPushButton::clicked, this, &velumo::previewappletbuttonActionPerformed);
    connect(editappletbutton, &QPushButton::clicked, this, &velumo::editappletbuttonActionPerformed);
    grid->addWidget(left);

    mainrightpanel = new QWidget(central);
    mainrightpanel->setObjectName("mainrightpanel");
    mainrightpanel->installEventFilter(this);
    innermessagelabel = new QLabel("No applet selected...", mainrightpanel);
    innermessagelabel->setObjectName("innermessagelabel");
    innermessagelabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // mainrightpanel has no layout, so its children are placed by hand, and eventFilter sizes the
    // editor's scroll area to it.
    innermessagelabel->setGeometry(0, 0, 350, 18);
    screensaverframe = new QWidget(mainrightpanel);
    screensaverframe->setObjectName("screensaverframe");
    screensaverframe->setGeometry(0, 0, 0, 0);
    screensaverframe->hide();
    grid->addWidget(mainrightpanel, 1);
    shell->setCentralWidget(central);

    shell->setWindowTitle(qtext(programname + " - "));
    shell->resize(850, 500);
    shell->show();
    // 850 by 500 are the outer bounds; where the frame is known by now, the inside gives way.
    const QSize frame = shell->frameGeometry().size() - shell->geometry().size();
    if (frame.width() > 0 || frame.height() > 0) shell->resize(QSize(850, 500) - frame);

    initializeAll();

    // Also after a first run, whose tutorial box hid the splash.
    AboutVelumoDialog->show();
    AboutVelumoDialog->raise();
    splashtimer.start();
    return shell;
}

void velumo::initializeAll() {
    font = kvfont("Dialog", 10, true);
    font1 = kvfont("Dialog", 10, false);
    font2 = kvfont("Dialog", 8, false);
    font3 = kvfont("TimesRoman", 8, false);

    imtestap = loadImage("imtestap.gif");
    imhelp = loadImage("imhelp.gif");
    imlog = loadImage("imlog.gif");
    menuiconappleimg = loadImage("menuiconapple.gif");
    menuiconclosedimg = loadImage("menuiconclosed.gif");
    menuiconopenimg = loadImage("menuiconopen.gif");
    iconimage = loadImage("velumo.ico");

    AboutVelumoDialog->centreOnScreen();
    AboutVelumoDialog->repaintPicture();
    AboutVelumoDialog->show();

    // Settings are loaded before the editor is created, and the applet definitions before the menu
    // and the configuration.
    loadSettings();
    createEditor();

    readAppletDefinitions();
    initializeMenu();
    getAppletConfiguration();

    workfolder = systemfolder + "projects/";
    // mkpath also creates missing parent folders and succeeds when the folder already exists.
    QDir().mkpath(qpath(workfolder));

    if (SettingsDialog) SettingsDialog->resize(390, 286);
    if (SendMailDialog) SendMailDialog->resize(555, 440);

    std::cout << "system folder : " << systemfolder << std::endl;

    updateFontList();
    ConvertFontDialog->createConvertFontFileField(font);

    // Save As starts disabled, and its Ctrl+S shortcut does nothing meanwhile, because the
    // shortcut checks the action's isEnabled.
    saveasitem->setEnabled(false);
    shell->setWindowIcon(QIcon(iconimage));
}

void velumo::createMenuBar() {
    QMenuBar* bar = shell->menuBar();
    // Each item connects to a member handler, and a key, when given, gets a separate shortcut on
    // the window instead of the action's own.
    const auto item = [this](QMenu* menu, const char* text, const char* name, void (velumo::*handler)(),
                             const QKeySequence& key = {}) {
        QAction* action = menu->addAction(text);
        action->setObjectName(name);
        connect(action, &QAction::triggered, this, handler);
        // The accelerator acts through the item, so only while the item is enabled; it is not
        // the item's own shortcut, which a menu of the menu bar would show beside the text.
        if (!key.isEmpty())
            connect(new QShortcut(key, shell), &QShortcut::activated, action, [action] {
                if (action->isEnabled()) action->trigger();
            });
        return action;
    };

    QMenu* file = bar->addMenu("File");
    file->setObjectName("filemenu");
    item(file, "Open Existing File...", "openexistingfileitem", &velumo::openexistingfileitemActionPerformed,
         QKeySequence(Qt::CTRL | Qt::Key_O));
    saveasitem = item(file, "Save File As ...", "saveasitem", &velumo::saveasitemActionPerformed,
                      QKeySequence(Qt::CTRL | Qt::Key_S));
    file->addSeparator();
    item(file, "Settings...", "settingsitem", &velumo::settingsitemActionPerformed);
    file->addSeparator();
    item(file, "Exit", "exititem", &velumo::exititemActionPerformed);

    QMenu* tools = bar->addMenu("Tools");
    tools->setObjectName("toolsmenu");
    item(tools, "Convert Fonts...", "convertfontsitem", &velumo::convertfontsitemActionPerformed);
    item(tools, "E-mail Flash...", "emailflashitem", &velumo::emailflashitemActionPerformed);
    item(tools, "Screensaver...", "screensaveritem", &velumo::screensaveritemActionPerformed);

    QMenu* help = bar->addMenu("Help");
    help->setObjectName("helpmenu");
    item(help, "User Guide", "vlhelpitem", &velumo::vlhelpitemActionPerformed);
    item(help, "Tutorial", "tutorialitem", &velumo::tutorialitemActionPerformed);
    help->addSeparator();
    item(help, "About Advanced Velumo", "vlaboutitem", &velumo::vlaboutitemActionPerformed);
}

void velumo::run() {
    // Hides the splash only if it is still up, so a timeout after the user closed it does nothing.
    if (AboutVelumoDialog && AboutVelumoDialog->isVisible()) AboutVelumoDialog->hide();
}

void velumo::showErrorMessage(const std::string& text) { platform::dialogs().error(shell, qtext(text)); }

void velumo::updateFontList() {
    fontlist.clear();
    const QString folder = qpath(systemfolder + "fonts/");
    QDir dir(folder);
    // A missing fonts folder is created, so the list is empty instead of failing.
    if (!dir.exists()) QDir().mkdir(folder);
    // Hidden ones too, files and folders alike, by name regardless of case (the order a user
    // looks for a font in; this file system's own order is no order).
    dir.setFilter(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    dir.setSorting(QDir::Name | QDir::IgnoreCase);
    // Names are converted to local paths before the list is passed to the editor.
    for (const QString& name : dir.entryList()) fontlist.push_back(localpath(name));
    passFontListToEditor();
}

void velumo::vlaboutitemActionPerformed() { AboutVelumoDialog->showOver(shell->frameGeometry()); }

void velumo::convertfontsitemActionPerformed() {
    // Refuses when the lower-cased product name contains "mac", for example a name starting
    // "macOS".
    if (flash::latin1LowerCase(latin1(QSysInfo::prettyProductName())).find("mac") != std::string::npos) {
        showErrorMessage("Error! The font conversion function works only in Windows systems");
        return;
    }
    ConvertFontDialog->present();
}

void velumo::emailflashitemActionPerformed() {
    // A server that is none, as read from a line ending in "=", counts as unset just like an empty
    // one.
    if (settings.smtpserver && !settings.smtpserver->empty()) {
        SendMailDialog->present();
        return;
    }
    // A Yes leads straight into the settings dialog; a No does nothing.
    if (platform::dialogs().yesNo(shell, "Error!",
                                  "You have not configured the SMTP send mail server setting.\r\nYou can't send "
                                  "e-mails without it, do you want to do it now?"))
        settingsitemActionPerformed();
}

void velumo::getAppletConfiguration() { appletconfiguration = appletTypesFrom(appletTypeSource()); }

QTreeWidgetItem* velumo::selectedEffect() const {
    const QList<QTreeWidgetItem*> selected = applettree->selectedItems();
    // A node with children is a category, not an effect, so the result is null and Preview and
    // Edit do nothing.
    if (selected.isEmpty() || selected.first()->childCount() > 0) return nullptr;
    return selected.first();
}

void velumo::previewappletbuttonActionPerformed() {
    if (QTreeWidgetItem* item = selectedEffect()) previewAppletActionPerformed(item);
}

void velumo::editappletbuttonActionPerformed() {
    if (QTreeWidgetItem* item = selectedEffect()) itemDoubleClicked(item);
}

void velumo::exititemActionPerformed() {
    if (mayDiscardEdits()) exitProcess(0);
}

bool velumo::mayDiscardEdits(const std::string& question) {
    // Returns true without asking when there is no editor, it is hidden, or it has no unsaved
    // edits; otherwise the OK/Cancel answer decides.
    if (!conf || !conf->isVisible() || !conf->hasUnsavedEdits()) return true;
    return platform::dialogs().okCancel(shell, "Unsaved changes",
                                        qtext("The effect you are editing has changes that are not in its file yet "
                                              "(Create Applet writes them). " +
                                              question));
}

bool velumo::eventFilter(QObject* watched, QEvent* event) {
    // Each dialog comes up over the main window, wherever that stands now.
    if (event->type() == QEvent::Show && watched != shell && watched->isWidgetType()) {
        auto* dialog = static_cast<QWidget*>(watched);
        // Only top-level windows whose parent is the main window are placed.
        if (dialog->isWindow() && dialog->parentWidget() == shell) {
            const QScreen* screen = shell->screen();
            // Without a screen, a large area stands in so that kvdialogplace still has bounds.
            const QRect free = screen ? screen->availableGeometry() : QRect(0, 0, 1 << 16, 1 << 16);
            const QSize frame = dialog->frameGeometry().size() - dialog->size();
            // kvdialogplace receives the dialog's outer size, frame included, and move places the
            // frame's top-left corner.
            const QRect outer = kvdialogplace(shell->frameGeometry(), dialog->size() + frame, free);
            dialog->move(outer.topLeft());
        }
    }
    if (watched == mainrightpanel && event->type() == QEvent::Resize && editorscrollarea)
        editorscrollarea->setGeometry(mainrightpanel->rect());
    // Ignoring the event and returning true keeps the window open when the user cancels.
    if (watched == shell && event->type() == QEvent::Close && !mayDiscardEdits()) {
        event->ignore();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

QPixmap velumo::loadImage(const std::string& name) const {
    // A missing or unreadable image gives an empty picture: the window works without it.
    return QPixmap(qpath(systemfolder + name));
}

QWidget* velumo::getShellWindow() const { return shell; }

void velumo::showBriefMessage(const std::string& text) {
    // Each message gets a new object that is kept until the destructor; hideBriefMessage hides
    // only the latest one.
    briefmessages.push_back(std::make_unique<JBriefMessage>(shell, 0));
    briefmessages.back()->showMessage(qtext(text));
}

void velumo::hideBriefMessage() {
    if (!briefmessages.empty()) briefmessages.back()->setVisible(false);
}
