#include "editor/kvfilelist.h"

#include "editor/kvfilefield.h"
#include "platform/Latin1.h"

#include <QLabel>
#include <QScrollBar>

#include <algorithm>

kvfilelist::kvfilelist(QWidget* parent, int /*style*/, const std::string& workfolder, const std::string& fontfolder,
                       QWidget* dialogParent, const std::string& extensions,
                       const std::vector<std::string>& filelist, const QFont& font)
    : QScrollArea(parent),
      fieldgrid(new QWidget),
      extensions(extensions),
      prefilelist(filelist),
      workfolder(workfolder),
      fontfolder(fontfolder),
      dialogParent(dialogParent),
      font(font)
{
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setWidgetResizable(false);
    fieldgrid->resize(120, 400);
    setWidget(fieldgrid);
    connect(verticalScrollBar(), &QScrollBar::actionTriggered, this, &kvfilelist::widgetSelected);
}

void kvfilelist::setElementAt(const std::string& text, std::size_t index)
{
    if (index >= fields.size())
        addRow(index - fields.size() + 1);
    fields[index]->setText(text);
}

void kvfilelist::addRow(std::size_t n)
{
    const int listWidth = width();
    // The first rows come at least six at a time, so a list always looks filled.
    if (fields.size() < 6)
        n = std::max<std::size_t>(fields.size() + n, 6);
    for (std::size_t k = 0; k < n; ++k) {
        const int i = static_cast<int>(fields.size());
        auto* field = new kvfilefield(fieldgrid, 0, "", workfolder, dialogParent, fontfolder, extensions,
                                      prefilelist, font);
        field->setBounds(20, 25 * i, listWidth - 40, 25);
        field->setToolTipText(tooltip);
        field->show();
        auto* label = new QLabel(QString::number(i), fieldgrid);
        label->setGeometry(1, 25 * i, 19, 25);
        label->setToolTip(qtext(tooltip));
        label->show();
        fields.push_back(field);
        labels.push_back(label);
    }
    fieldgrid->resize(listWidth - 10, 25 * static_cast<int>(fields.size()));
}

void kvfilelist::setWorkFolder(const std::string& folder)
{
    workfolder = folder;
    for (kvfilefield* field : fields)
        field->setWorkFolder(folder);
}

void kvfilelist::setFileList(const std::vector<std::string>& list)
{
    // Rows added later offer the same fonts as the rows already there.
    prefilelist = list;
    for (kvfilefield* field : fields)
        field->setFileList(list);
}

void kvfilelist::setToolTipText(const std::string& text)
{
    tooltip = text;
    setToolTip(qtext(text));
}

void kvfilelist::setBounds(int x, int y, int width, int height)
{
    fieldgrid->resize(width - 40, 25 * static_cast<int>(fields.size()));
    setGeometry(x, y, width, height);
}

void kvfilelist::widgetSelected(int action)
{
    QScrollBar* bar = verticalScrollBar();
    // The value still holds the position before the step: a step down from the bottom asks
    // for one more row.
    if (action != QAbstractSlider::SliderSingleStepAdd || bar->value() != bar->maximum())
        return;
    addRow(1);
    bar->setSliderPosition(bar->maximum());
}
