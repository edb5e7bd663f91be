/*
 * Edits one effect project as a form of tabbed controls. setProject cuts the project block out of
 * the effect data and parses the type table, the stored parameters and the definitions into a
 * kvprojectplan; only when all of that succeeds does it replace the shown tabs and controls.
 * Controls are built one per plan entry, with nullptr for entries not shown, so `controls` and
 * `plan.controls` match index for index. currentValues reads the widgets back into a copy of the
 * plan, and kveffectdatawriter turns that copy into effect data. `savedstate` holds that written
 * form as loaded or as last generated, and hasUnsavedEdits compares against it. generate first
 * checks the typed texts with inputProblem, then posts the data and shows the answer on a status
 * line that kvstatustext shortens to fit.
 */
#include "editor/kvvelumoconfiguration.h"

#include <chrono>
#include <iostream>

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTextEdit>

#include <algorithm>
#include <numeric>

#include "editor/kvbutton.h"
#include "editor/kvcolorbutton.h"
#include "editor/model/kveffectdatawriter.h"
#include "editor/kvfilefield.h"
#include "editor/kvfilelist.h"
#include "editor/kvmainobject.h"
#include "editor/kvtextbook.h"
#include "editor/kvtreefield.h"
#include "editor/kvtypedtext.h"
#include "editor/kvvelumogeneratorlogdialog.h"
#include "generator/kveffectdata.h"
#include "generator/kvutil.h"
#include "qtconvert/FileNameBytes.h"
#include "qtconvert/Latin1.h"

namespace {

void place(QWidget* w, const kvrect& r) { w->setGeometry(r.x, r.y, r.width, r.height); }

QString wholeNumberHint() { return QStringLiteral("a whole number (such as 12 or -3)"); }

// Stored texts end their lines with CRLF, while the text area works with LF: "a\r\nb" is shown as
// "a\nb".
QString shownLines(const std::string& text) {
    return qtext(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}
// Folds any CRLF to LF before turning each LF into CRLF, so a pasted "a\r\nb" is stored as
// "a\r\nb" and not as "a\r\r\nb".
std::string storedLines(const QString& text) {
    return latin1(
        QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace('\n', QStringLiteral("\r\n")));
}

}  // namespace

// A message set whole (its long, explained form) wins over the joined pieces; this is the text the
// tooltip and the log get.
QString kvstatustext::full() const {
    if (!whole.isEmpty()) return whole;
    QString text;
    for (const piece& p : pieces) text += p.text;
    return text;
}

// Pieces that do not shorten keep their full width, and the shortening ones share the rest,
// narrowest first. Example: width 300, fixed pieces 100 wide, ellipsis 10, so room is 190. With
// shortening pieces 40 and 300 wide, the first gets a share of 190/2=95 and stays whole, which
// leaves 150, and the second is cut to at most 150.
QString kvstatustext::fitted(const QFontMetrics& metrics, int width) const {
    QString joined;
    for (const piece& p : pieces) joined += p.text;
    if (metrics.horizontalAdvance(joined) <= width) return joined;
    int room = width;
    std::vector<std::size_t> shortening;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (pieces[i].shortens)
            shortening.push_back(i);
        else
            room -= metrics.horizontalAdvance(pieces[i].text);
    }
    // Measured apart, the pieces may come out a little narrower than together.
    room -= metrics.horizontalAdvance(QStringLiteral("\u2026"));
    // Narrowest first, so room a short piece leaves unused passes on to the wider pieces after it.
    std::sort(shortening.begin(), shortening.end(), [&](std::size_t a, std::size_t b) {
        return metrics.horizontalAdvance(pieces[a].text) < metrics.horizontalAdvance(pieces[b].text);
    });
    std::vector<QString> texts;
    for (const piece& p : pieces) texts.push_back(p.text);
    std::size_t left = shortening.size();
    for (std::size_t i : shortening) {
        // When the fixed pieces alone overflow, room is negative and each share becomes 0 rather
        // than a negative width; left counts the pieces still waiting for a share.
        const int share = std::max(0, room / static_cast<int>(left--));
        texts[i] = metrics.elidedText(texts[i], pieces[i].cut, share);
        room -= metrics.horizontalAdvance(texts[i]);
    }
    // texts keeps the pieces' own order even though shortening was sorted, so the message reads as
    // built.
    const QString text = std::accumulate(texts.begin(), texts.end(), QString());
    // A message whose own words are too long (none of ours) loses its end rather than spill over.
    return metrics.horizontalAdvance(text) <= width ? text : metrics.elidedText(text, Qt::ElideRight, width);
}

kvvelumoconfiguration::kvvelumoconfiguration(QWidget* parent, int /*style*/, const QFont& font, const QFont& font1,
                                             const QFont& font2, const QFont& font3, const QPixmap& imtestap,
                                             const QPixmap& imhelp, const QPixmap& imlog, QWidget* parentshell,
                                             kvmainobject* daddy)
    : QWidget(parent), daddy(daddy), parentshell(parentshell), font(font), font1(font1), font2(font2), font3(font3) {
    // Effect data written for generation carries this time in milliseconds; formState writes 0
    // instead, so two reads of an unchanged form compare equal.
    clock = [] {
        return static_cast<int64_t>(
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
                .count());
    };
    // The status line and the buttons below are placed at fixed pixel positions in this size.
    resize(editorwidth, editorheight);
    messages = new QLabel(" ", this);
    messages->setObjectName("messages");
    messages->setFont(font1);
    messages->setGeometry(36, 376, 518, 24);

    const auto button = [this, &font](const char* text, const QPixmap& image, int x, int width, const char* name) {
        auto* b = new kvbutton(this, 0, text, image, font);
        b->setObjectName(name);
        b->setBackground(palette().color(backgroundRole()));
        b->setGeometry(x, 410, width, 24);
        return b;
    };
    testa = button("Create Applet", imtestap, 50, 150, "testa");
    applethelp = button("Help", imhelp, 220, 100, "applethelp");
    generatorlogbutton = button("Generator Log", imlog, 340, 160, "generatorlogbutton");
    connect(generatorlogbutton, &kvbutton::mouseDown, this, &kvvelumoconfiguration::generatorlog_Clicked);
    connect(testa, &kvbutton::mouseDown, this, &kvvelumoconfiguration::testa_Clicked);
    connect(applethelp, &kvbutton::mouseDown, this, &kvvelumoconfiguration::applethelp_Clicked);

    // Shown by the log dialog until a generation's answer replaces it.
    generationlog = "<NOTHING GENERATED YET>";
    generatorlogdlg = new kvvelumogeneratorlogdialog(this, generationlog);
    // Without a main object the font list stays empty until updateAllFileLists supplies one.
    if (daddy) fontlist = daddy->getFontList();
    setVisible(true);
}

kvvelumoconfiguration::~kvvelumoconfiguration() = default;

// Returns false and leaves the shown project untouched when the block cannot be cut or anything in
// it fails to parse.
bool kvvelumoconfiguration::setProject(const std::vector<std::string>& filelist, const std::string& definitions,
                                       const std::string& data, const std::string& type, kvapplettypetable& table,
                                       const std::string& systemfolder, const std::string& workfolder,
                                       const std::string& templatefolder) {
    // The block ends at a marker that depends on the project type.
    const std::string endmarker = type == "JAVASCRIPT" ? "</HTMLGENERATOR>" : "</GENERATED>";
    // The part of the data that describes the project, cut as every reader of effect data cuts it.
    const std::optional<std::string> cut = kveffectdata::embeddedBlock(data, endmarker);
    if (!cut) return false;

    // Everything is read and checked before the shown project is touched, so a file that
    // cannot be edited leaves the editor as it was.
    kvvelumoparser tags = *this;
    // The parsing happens on the copy `tags` and on fresh readers; this object's own parser state
    // changes only after the try block succeeds.
    kvparameterreader values;
    kvprojectplan next;
    try {
        tags.applettype = type;
        tags.parseAppletConfiguration(table);
        values.parseParameters(*cut);
        const kvvelumoobject definitionsobject = tags.parsePEQScriptFile(definitions);
        // The plan is laid out for the editor's size and can hold entries with no room on any
        // page, which stay unshown but keep their loaded values.
        next = kvprojectplan::build(definitionsobject, values, tags, editorwidth, editorheight);
    } catch (const std::exception& e) {
        std::cout << "Exception " << e.what() << std::endl;
        return false;
    }

    serverfiles = filelist;
    this->systemfolder = systemfolder;
    this->workfolder = workfolder;
    templatepath = templatefolder;
    // Only the parser part of this object is replaced, by the copy that parsed the new type table
    // and definitions.
    static_cast<kvvelumoparser&>(*this) = std::move(tags);
    allparameters = std::move(values);
    // The old tabs and controls go before the new ones are built from the plan.
    clearVariables();
    parseFlashParameterCode(next);
    // Taken right after building, so an untouched form counts as having no unsaved edits.
    savedstate = formState();
    if (const std::optional<std::string> unshown = plan.unshownNotice())
        showStatus(kvstatustext()
                       .add("Warning! No room to show (values kept as loaded): ")
                       .variable(qtext(plan.unshownNames()))
                       .explained(qtext(*unshown)));
    else
        showStatus(" ");
    return true;
}

// Deleting the tab widget also deletes its pages and every control on them, since the pages became
// its children; the lists are emptied so that no pointer into them is kept.
void kvvelumoconfiguration::clearVariables() {
    controls.clear();
    appletfilenamefield = nullptr;
    sectioncomposites.clear();
    delete sections;
    sections = nullptr;
    plan = kvprojectplan();
}

// c.section indexes the pages in the order of plan.sectionnames; at() throws when an entry names a
// page that does not exist.
void kvvelumoconfiguration::parseFlashParameterCode(const kvprojectplan& next) {
    plan = next;
    addSections(plan.sectionnames);
    for (const kvcontrolspec& c : plan.controls) {
        // nullptr for an unshown entry keeps `controls` aligned with plan.controls.
        QWidget* page = sectioncomposites.at(static_cast<std::size_t>(c.section));
        controls.push_back(c.shown ? createControl(page, c) : nullptr);
    }
}

void kvvelumoconfiguration::addSections(const std::vector<std::string>& names) {
    sections = new QTabWidget(this);
    sections->setObjectName("sections");
    sections->setFont(font1);
    sections->setTabPosition(QTabWidget::North);
    // The tabs leave room below them for the status line and the buttons.
    sections->setGeometry(1, 1, editorwidth - 2, editorheight - 85);
    for (const std::string& name : names) {
        auto* page = new QWidget();
        page->resize(editorwidth - 10, editorheight - 115);
        sections->addTab(page, qtext(name));
        sectioncomposites.push_back(page);
    }
    sections->setCurrentIndex(0);
    sections->show();
}

// The main object's system folder is preferred when there is one.
std::string kvvelumoconfiguration::fontsfolder() const {
    return (daddy ? daddy->getSystemFolder() : systemfolder) + "fonts/";
}

// Each kind gets a label of its own width and a control placed in its grid cell; the control is
// named after the entry and carries its info as tooltip.
QWidget* kvvelumoconfiguration::createControl(QWidget* page, const kvcontrolspec& c) {
    const QString tip = qtext(c.info);
    const auto label = [&](int width) {
        auto* l = new QLabel(qtext(c.label + " :"), page);
        l->setObjectName(qtext(c.name + "label"));
        l->setFont(font2);
        l->setToolTip(tip);
        place(l, kvpagegrid::labelBounds(c.cell, width));
        l->show();
        return l;
    };
    QWidget* w = nullptr;
    switch (c.kind) {
        // A choice is a label alone: the label is what goes into `controls`, and currentValues
        // reads no value from it.
        case kvcontrolspec::choice: return label(140);
        case kvcontrolspec::color: {
            label(140);
            auto* b = new kvcolorbutton(page, 0, font2);
            b->setParentHeight(editorheight);
            const kvrect r = kvpagegrid::controlBounds(c.cell, 115, 25);
            b->setBounds(r.x, r.y, r.width, r.height);
            b->setIntColor(c.number);
            w = b;
            break;
        }
        case kvcontrolspec::tree: {
            label(360);
            auto* t = new kvtreefield(page, 0, parentshell, font, font1, font2, font3, workfolder, fontsfolder(),
                                      ".jpg;.gif;.jpeg", fontlist, c.separator, c.base);
            // Sub-parameters must all be registered before addComplete builds the tree's controls
            // and nodes.
            registerSubparameters(*t, c);
            t->addComplete();
            const kvrect r = kvpagegrid::controlBounds(c.cell, 360, 180);
            t->setBounds(r.x, r.y, r.width, r.height);
            t->setToolTipText(c.info);
            w = t;
            break;
        }
        case kvcontrolspec::field: {
            label(140);
            // The file name is a name in the file system, not a text of the movie.
            auto* f = new QLineEdit(c.isAppletFileName() ? qpath(c.text) : qtext(c.text), page);
            f->setFont(font2);
            place(f, kvpagegrid::controlBounds(c.cell, 140, 25));
            if (c.isAppletFileName()) appletfilenamefield = f;
            w = f;
            break;
        }
        case kvcontrolspec::box: {
            auto* b = new QCheckBox(qtext(c.label), page);
            b->setFont(font2);
            b->setChecked(c.checked);
            place(b, kvpagegrid::controlBounds(c.cell, 140, 25));
            w = b;
            break;
        }
        case kvcontrolspec::area: {
            label(280);
            auto* a = new QPlainTextEdit(shownLines(c.text), page);
            a->setFont(font2);
            a->setLineWrapMode(QPlainTextEdit::NoWrap);
            a->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
            a->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
            place(a, kvpagegrid::controlBounds(c.cell, 280, 140));
            w = a;
            break;
        }
        case kvcontrolspec::selection: {
            label(140);
            auto* s = new QComboBox(page);
            s->setFont(font1);
            s->setEditable(true);
            s->setInsertPolicy(QComboBox::NoInsert);
            for (const std::string& item : kvutil::tokenize(c.selectionitems, ";")) s->addItem(qtext(item));
            // Type 0 picks an item by its stored index; any other type shows the stored text, with
            // no item chosen.
            if (c.selectiontype == 0) {
                s->setCurrentIndex(c.number);
            } else {
                s->setCurrentIndex(-1);
                s->setEditText(qtext(c.text));
            }
            place(s, kvpagegrid::controlBounds(c.cell, 140, 25));
            w = s;
            break;
        }
        case kvcontrolspec::book: {
            label(280);
            auto* b = new kvtextbook(page, 0);
            const kvrect r = kvpagegrid::controlBounds(c.cell, 280, 140);
            b->setBounds(r.x, r.y, r.width, r.height);
            for (std::size_t i = 0; i < c.items.size(); ++i) b->setElementAt(c.items[i], i);
            b->setToolTipText(c.info);
            w = b;
            break;
        }
        case kvcontrolspec::filelist: {
            label(280);
            auto* l = new kvfilelist(page, 0, workfolder, fontsfolder(), daddy ? daddy->getShellWindow() : parentshell,
                                     c.extensions, fontlist, font1);
            const kvrect r = kvpagegrid::controlBounds(c.cell, 280, 127);
            l->setBounds(r.x, r.y, r.width, r.height);
            for (std::size_t i = 0; i < c.items.size(); ++i) l->setElementAt(c.items[i], i);
            // One empty element follows the stored ones.
            l->setElementAt("", c.items.size());
            l->setToolTipText(c.info);
            w = l;
            break;
        }
        case kvcontrolspec::filefield: {
            label(140);
            auto* f = new kvfilefield(page, 0, c.text, workfolder, daddy ? daddy->getShellWindow() : parentshell,
                                      fontsfolder(), c.extensions, fontlist, font1);
            const kvrect r = kvpagegrid::controlBounds(c.cell, 140, 25);
            f->setBounds(r.x, r.y, r.width, r.height);
            f->setToolTipText(c.info);
            w = f;
            break;
        }
    }
    // Every case but choice, which returned, has set w.
    w->setObjectName(qtext(c.name));
    w->setToolTip(tip);
    w->show();
    return w;
}

// nullptr both for a name not in the plan and for an entry not shown.
QWidget* kvvelumoconfiguration::controlOf(const std::string& name) const {
    for (std::size_t i = 0; i < plan.controls.size() && i < controls.size(); ++i)
        if (plan.controls[i].name == name) return controls[i];
    return nullptr;
}

kvprojectplan kvvelumoconfiguration::currentValues() const {
    kvprojectplan now = plan;
    // The static_casts rely on createControl having made the widget class that matches each kind.
    for (std::size_t i = 0; i < now.controls.size() && i < controls.size(); ++i) {
        kvcontrolspec& c = now.controls[i];
        QWidget* w = controls[i];
        // Entries without a widget keep their loaded values.
        if (!w) continue;  // not shown: the value as loaded
        switch (c.kind) {
            case kvcontrolspec::choice: break;
            case kvcontrolspec::color: c.number = static_cast<kvcolorbutton*>(w)->getIntColor(); break;
            case kvcontrolspec::tree: c.treevalues = static_cast<kvtreefield*>(w)->getParameters(); break;
            case kvcontrolspec::field: {
                const QString text = static_cast<QLineEdit*>(w)->text();
                c.text = c.isAppletFileName() ? localpath(text) : latin1(text);
                break;
            }
            case kvcontrolspec::box: c.checked = static_cast<QCheckBox*>(w)->isChecked(); break;
            case kvcontrolspec::area: c.text = storedLines(static_cast<QPlainTextEdit*>(w)->toPlainText()); break;
            case kvcontrolspec::selection: {
                auto* s = static_cast<QComboBox*>(w);
                c.text = latin1(s->currentText());
                // Typed text that is not the chosen item leaves no entry chosen.
                c.number = s->currentIndex() >= 0 && s->itemText(s->currentIndex()) == s->currentText()
                               ? s->currentIndex()
                               : -1;
                break;
            }
            case kvcontrolspec::book: c.items = static_cast<kvtextbook*>(w)->getAllElements(); break;
            case kvcontrolspec::filelist: c.items = static_cast<kvfilelist*>(w)->texts(); break;
            case kvcontrolspec::filefield: c.text = static_cast<kvfilefield*>(w)->getText(); break;
        }
    }
    return now;
}

// Time 0 keeps the text stable for comparison; a writer failure gives nullopt, which
// hasUnsavedEdits counts as unsaved.
std::optional<std::string> kvvelumoconfiguration::formState() const {
    try {
        return kveffectdatawriter::write(*this, currentValues(), 0);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

bool kvvelumoconfiguration::hasUnsavedEdits() const {
    // No controls means no project is loaded.
    if (controls.empty()) return false;
    const std::optional<std::string> now = formState();
    return !now || now != savedstate;
}

std::string kvvelumoconfiguration::collectEffectData() const {
    return kveffectdatawriter::write(*this, currentValues(), clock());
}

// Returns the first problem found, in plan order, as a status message; nullopt when every shown
// text can be handed on.
std::optional<kvstatustext> kvvelumoconfiguration::inputProblem() const {
    const auto unheld = [](const kvcontrolspec& c, const QString& refused) {
        const QString label = qtext(c.label);
        // A straight quote gets its own advice, the typographic quotes; any other character is
        // named by its code point.
        if (refused == QStringLiteral("\""))
            return kvstatustext()
                .add("Error! \"")
                .variable(label)
                .add(QString::fromUtf8("\" holds a straight quote (\"): use \u201C and \u201D instead."))
                .explained("Error! \"" + label +
                           QString::fromUtf8("\" holds a straight double quote (\"), which the project "
                                             "cannot keep. Please use \u201C and \u201D instead."));
        // Example: "é" gives "U+00E9"; a character beyond four hex digits keeps all of them, such
        // as "U+1F600", because rightJustified pads without cutting.
        const QString code = "U+" + QString::number(refused.toUcs4().value(0), 16).toUpper().rightJustified(4, '0');
        return kvstatustext()
            .add("Error! \"")
            .variable(label)
            .add("\" holds \"" + refused + "\" (" + code + "), which movies cannot show: replace it.")
            .explained("Error! \"" + label + "\" holds the character \"" + refused + "\" (" + code +
                       "), which movies cannot show. Please replace it.");
    };
    for (std::size_t i = 0; i < plan.controls.size() && i < controls.size(); ++i) {
        const kvcontrolspec& c = plan.controls[i];
        if (!controls[i]) continue;  // not shown: nothing typed, the value goes back as loaded
        // Book pages and tree nodes out of sight have no edit widget on screen to look at.
        QString hidden;
        // Books and trees are asked first, since only their shown page or node has an edit widget
        // to read.
        if (auto* b = qobject_cast<kvtextbook*>(controls[i]))
            hidden = b->refusedCharacter();
        else if (auto* t = qobject_cast<kvtreefield*>(controls[i]))
            hidden = t->refusedCharacter();
        if (!hidden.isEmpty()) return unheld(c, hidden);
        // The control and every widget inside it are looked at, so composite controls have their
        // inner editors checked too.
        QList<QWidget*> parts = controls[i]->findChildren<QWidget*>();
        parts.prepend(controls[i]);
        for (QWidget* w : parts) {
            QString text;
            if (auto* e = qobject_cast<QLineEdit*>(w))
                text = e->text();
            else if (auto* p = qobject_cast<QPlainTextEdit*>(w))
                text = p->toPlainText();
            else if (auto* t = qobject_cast<QTextEdit*>(w))
                text = t->toPlainText();
            else if (auto* b = qobject_cast<QComboBox*>(w))
                text = b->currentText();
            else
                continue;
            const QString refused = kvtypedtext::firstRefused(text);
            if (!refused.isEmpty()) return unheld(c, refused);
            // The effects' scripts take what is no number for their default, but the generator
            // reads these values itself and makes 0 of what is none: an empty stage, or texts
            // without letters.
            if (w == controls[i] && c.generatorReadsWholeNumber(applettype) &&
                !kvcontrolspec::isWholeNumber(latin1(text)))
                return kvstatustext()
                    .add("Error! \"")
                    .variable(qtext(c.label))
                    .add("\" takes " + wholeNumberHint() + ", not \"")
                    .variable(text, Qt::ElideMiddle)
                    .add("\".");
        }
    }
    return std::nullopt;
}

// The result of generate is not used here; the status line already tells it.
void kvvelumoconfiguration::updateApplet() { generate(); }

// Returns true only when the server answered and reported success.
bool kvvelumoconfiguration::generate() {
    // What the form cannot hand on unchanged is said before anything is generated.
    if (const std::optional<kvstatustext> problem = inputProblem()) {
        showStatus(*problem);
        return false;
    }
    try {
        // The whole form goes as one "data" pair to the empty target.
        const std::optional<std::string> answer = postCtrlDB("", {{"data", collectEffectData()}});
        if (!answer) {
            showStatus("Server did not respond...");
            return false;
        }
        const std::optional<kvgenerationanswer> a = kvgenerationanswer::read(*answer);
        // Thrown so that the catch below shows it as a communication error.
        if (!a) throw std::runtime_error("The answer has fewer than two lines");
        generationlog = a->log;
        generatorlogdlg->setLog(generationlog);
        // Only a successful generation counts as saved; after a failed one the edits still count
        // as unsaved.
        if (a->ok) savedstate = formState();
        finishAppletUpdate(a->ok, a->lines);
        return a->ok;
    } catch (const std::exception&) {
        showStatus("Error in communication with server...");
        return false;
    }
}

void kvvelumoconfiguration::showStatus(const std::string& text) { showStatus(kvstatustext().add(qtext(text))); }

// The tooltip holds the whole text only when the line had to shorten it.
void kvvelumoconfiguration::showStatus(const kvstatustext& text) {
    const QString whole = text.full();
    const QString shown = text.fitted(QFontMetrics(messages->font()), messages->contentsRect().width());
    messages->setText(shown);
    messages->setToolTip(shown == whole ? QString() : whole);
    // The log window keeps the last generation's log; a message that the line could not show
    // whole follows it there, until the next message or generation.
    generatorlogdlg->setLog(generationlog);
    if (shown != whole) generatorlogdlg->addLine(whole);
}

kvgenerationcontext kvvelumoconfiguration::generationContext() const {
    return {systemfolder, templatepath, workfolder, applettype, daddy};
}

void kvvelumoconfiguration::generatorlog_Clicked() { generatorlogdlg->setVisible(true); }

// Does nothing without a main object, which supplies the system folder and opens the page.
void kvvelumoconfiguration::applethelp_Clicked() {
    if (!daddy) return;
    // The help pages ship in the documentation folder. An effect without a page of its own gets
    // the user guide, which describes the catalogue; so does a name from the opened file that
    // is no plain file name.
    const std::string documentation = daddy->getSystemFolder() + "documentation/";
    std::string page = documentation + "index.html";
    const std::string own = documentation + "applets/" + plan.appletname + "help.html";
    // Only a bare file name is joined into the page path, and only when that page exists as a
    // file.
    if (kvutil::isBareFileName(plan.appletname) && QFileInfo(qpath(own)).isFile()) page = own;
    daddy->executeLocalURL("file://" + page);
}

// qobject_cast gives nullptr for the nullptr entries of unshown controls, so those are skipped.
void kvvelumoconfiguration::updateAllFileLists(const std::vector<std::string>& list) {
    fontlist = list;
    for (QWidget* w : controls) {
        if (auto* f = qobject_cast<kvfilefield*>(w)) f->setFileList(list);
        if (auto* l = qobject_cast<kvfilelist*>(w)) l->setFileList(list);
        if (auto* t = qobject_cast<kvtreefield*>(w)) t->setFileList(list);
    }
}

// Stored first, so controls built later start from the new folder too.
void kvvelumoconfiguration::setWorkFolder(const std::string& folder) {
    workfolder = folder;
    for (QWidget* w : controls) {
        if (auto* f = qobject_cast<kvfilefield*>(w)) f->setWorkFolder(folder);
        if (auto* l = qobject_cast<kvfilelist*>(w)) l->setWorkFolder(folder);
        if (auto* t = qobject_cast<kvtreefield*>(w)) t->setWorkFolder(folder);
    }
}

// nullopt when the project has no applet file name field.
std::optional<std::string> kvvelumoconfiguration::getAppletFileName() const {
    if (!appletfilenamefield) return std::nullopt;
    return localpath(appletfilenamefield->text());
}

void kvvelumoconfiguration::setAppletFileName(const std::string& text) {
    if (!appletfilenamefield) return;
    // The project saved under a new name keeps its file as it was: the new name alone is no edit
    // the user could lose.
    const bool unedited = !hasUnsavedEdits();
    appletfilenamefield->setText(qpath(text));
    // The field is inside the written form, so the saved state is taken again to take in the new
    // name.
    if (unedited) savedstate = formState();
}

std::optional<std::string> kvvelumoconfiguration2::postCtrlDB(const std::string& target, const kvrequestpairs& pairs) {
    // No driver gives nullopt, which generate shows as a server that did not respond.
    if (!driver) return std::nullopt;
    return driver->postCtrlDB(generationContext(), target, pairs);
}

void kvvelumoconfiguration2::finishAppletUpdate(bool ok, const std::vector<std::string>& lines) {
    // The second line of the answer is the message; an answer with fewer lines shows an empty one.
    const std::string message = lines.size() > 1 ? lines[1] : std::string();
    // The driver's own messages name files and reasons; shortened in the middle, a message
    // keeps what it is about and how it ends.
    showStatus(kvstatustext().variable(qtext(ok ? message : "Server error : " + message), Qt::ElideMiddle));
}
