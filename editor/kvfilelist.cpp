/*
 * Keeps one text per row in values, with fields and labels as parallel vectors that stay null
 * until a row is built. addRow grows all three vectors and resizes the inner grid.
 * buildVisibleRows builds the rows around the scroll position and runs on scrolling, resizing and
 * showing. The setters store the folder, font list and tooltip so rows built later get them too,
 * and pass them to rows already built.
 */
#include "editor/kvfilelist.h"

#include "editor/kvfilefield.h"
#include "qtconvert/Latin1.h"

#include <QLabel>
#include <QScrollBar>

#include <algorithm>

namespace {

// Used both to lay out the rows and to turn scroll positions into row numbers.
constexpr int kRowHeight = 25;

}  // namespace

kvfilelist::kvfilelist(QWidget* parent, int /*style*/, const std::string& workfolder, const std::string& fontfolder,
                       QWidget* dialogParent, const std::string& extensions, const std::vector<std::string>& filelist,
                       const QFont& font)
    : QScrollArea(parent),
      fieldgrid(new QWidget),
      extensions(extensions),
      prefilelist(filelist),
      workfolder(workfolder),
      fontfolder(fontfolder),
      dialogParent(dialogParent),
      font(font) {
    // The vertical bar is always shown so its down arrow is always there to add a row.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The grid keeps the size that addRow and setBounds give it.
    setWidgetResizable(false);
    fieldgrid->resize(120, 400);
    setWidget(fieldgrid);
    connect(verticalScrollBar(), &QScrollBar::actionTriggered, this, &kvfilelist::widgetSelected);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { buildVisibleRows(); });
}

void kvfilelist::setElementAt(const std::string& text, std::size_t index) {
    // Example: with no rows, index 2 asks for 3 new rows, and addRow raises that to 6.
    if (index >= values.size()) addRow(index - values.size() + 1);
    values[index] = text;
    if (fields[index]) fields[index]->setText(text);
}

std::vector<std::string> kvfilelist::texts() const {
    std::vector<std::string> out = values;
    // A built field may have been edited, so its text takes precedence over the stored one.
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (fields[i]) out[i] = fields[i]->getText();
    return out;
}

kvfilefield* kvfilelist::field(std::size_t row) {
    buildRow(row);
    // An index past the end builds nothing, and at() then throws std::out_of_range.
    return fields.at(row);
}

QLabel* kvfilelist::rowLabel(std::size_t row) {
    buildRow(row);
    return labels.at(row);
}

std::size_t kvfilelist::builtRows() const {
    return static_cast<std::size_t>(
        std::count_if(fields.begin(), fields.end(), [](const kvfilefield* f) { return f; }));
}

void kvfilelist::addRow(std::size_t n) {
    // The first rows come at least six at a time, so a list always looks filled.
    if (values.size() < 6) n = std::max<std::size_t>(values.size() + n, 6) - values.size();
    values.resize(values.size() + n);
    fields.resize(values.size(), nullptr);
    labels.resize(values.size(), nullptr);
    fieldgrid->resize(width() - 10, kRowHeight * static_cast<int>(values.size()));
    buildVisibleRows();
}

void kvfilelist::buildRow(std::size_t row) {
    // Rows out of range and rows already built are left alone.
    if (row >= values.size() || fields[row]) return;
    const int i = static_cast<int>(row);
    auto* field =
        new kvfilefield(fieldgrid, 0, values[row], workfolder, dialogParent, fontfolder, extensions, prefilelist, font);
    field->setBounds(20, kRowHeight * i, width() - 40, kRowHeight);
    field->setToolTipText(tooltip);
    // Widgets added to a parent that is already shown stay hidden until shown explicitly.
    field->show();
    // The label shows the row index, counting from 0.
    auto* label = new QLabel(QString::number(i), fieldgrid);
    label->setGeometry(1, kRowHeight * i, 19, kRowHeight);
    label->setToolTip(qtext(tooltip));
    label->show();
    fields[row] = field;
    labels[row] = label;
}

void kvfilelist::buildVisibleRows() {
    if (values.empty()) return;
    const int top = verticalScrollBar()->value();
    // The viewport may be smaller before layout, so the larger of the two heights is used.
    const int screen = std::max(viewport()->height(), height());
    // Example: with top 500 and screen 300, rows 8 to 44 are built, or up to the last row if there
    // are fewer. At top 0 the first row is 0.
    const int first = std::max(0, (top - screen) / kRowHeight);
    const int last = std::min(static_cast<int>(values.size()) - 1, (top + 2 * screen) / kRowHeight);
    for (int row = first; row <= last; ++row) buildRow(static_cast<std::size_t>(row));
}

void kvfilelist::resizeEvent(QResizeEvent* event) {
    // The base class runs first so the viewport already has its new size.
    QScrollArea::resizeEvent(event);
    buildVisibleRows();
}

void kvfilelist::showEvent(QShowEvent* event) {
    QScrollArea::showEvent(event);
    buildVisibleRows();
}

void kvfilelist::setWorkFolder(const std::string& folder) {
    workfolder = folder;
    // Rows not yet built take the stored folder when they are built.
    for (kvfilefield* field : fields)
        if (field) field->setWorkFolder(folder);
}

void kvfilelist::setFileList(const std::vector<std::string>& list) {
    // Rows added later offer the same fonts as the rows already there.
    prefilelist = list;
    for (kvfilefield* field : fields)
        if (field) field->setFileList(list);
}

void kvfilelist::setToolTipText(const std::string& text) {
    tooltip = text;
    setToolTip(qtext(text));
    const QString tip = qtext(text);
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (!fields[i]) continue;
        fields[i]->setToolTipText(text);
        labels[i]->setToolTip(tip);
    }
}

void kvfilelist::setBounds(int x, int y, int width, int height) {
    fieldgrid->resize(width - 40, kRowHeight * static_cast<int>(values.size()));
    setGeometry(x, y, width, height);
}

void kvfilelist::widgetSelected(int action) {
    QScrollBar* bar = verticalScrollBar();
    // The value still holds the position before the step: a step down from the bottom asks
    // for one more row.
    if (action != QAbstractSlider::SliderSingleStepAdd || bar->value() != bar->maximum()) return;
    addRow(1);
    // Moving to the maximum keeps the view at the bottom so the new row shows.
    bar->setSliderPosition(bar->maximum());
}
