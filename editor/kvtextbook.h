#pragma once

#include "editor/model/kvbookpages.h"

#include <QWidget>

#include <QString>

#include <map>
#include <string>
#include <vector>

class QLabel;
class QPlainTextEdit;
class QPushButton;

// Edits a list of multi-line texts one page at a time, with "<<" and ">>" to turn pages.
class kvtextbook : public QWidget {
    Q_OBJECT
public:
    kvtextbook(QWidget* parent, int style);

    void setBounds(int x, int y, int width, int height);
    void setElementAt(const std::string& text, std::size_t index);
    // The pages, with the shown page's edits stored first; trailing empty pages included.
    std::vector<std::string> getAllElements();
    void addRow(std::size_t n) { pages.addRow(n); }
    // The first character, on any page, that the effect data cannot carry (kvtypedtext; a page
    // holding one keeps its typed text until it is edited away); empty when there is none.
    QString refusedCharacter() const;
    void setToolTipText(const std::string& text);
    void setBackground(const QColor& colour);

    void previous_clicked();
    void next_clicked();

    QPlainTextEdit* textArea() const { return textarea; }
    QPushButton* previousButton() const { return previousbutton; }
    QPushButton* nextButton() const { return nextbutton; }
    QLabel* pageCountLabel() const { return pagecountlabel; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutParts();
    void showPage(std::size_t index);
    void storeShownPage();
    void updateLabel();

    kvbookpages pages;
    // Pages left with characters the code page lacks, as typed; `pages` holds them with "?".
    std::map<std::size_t, QString> typed;
    QPlainTextEdit* textarea;
    QPushButton* previousbutton;
    QPushButton* nextbutton;
    QLabel* pagecountlabel;
};
