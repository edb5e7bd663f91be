#pragma once

#include <QFont>
#include <QScrollArea>

#include <string>
#include <vector>

class QLabel;
class kvfilefield;

// A scrolling column of numbered file fields for parameters that take several files. It grows
// by one row when the user presses the down arrow of its scroll bar at the bottom.
//
// A project may list thousands of files: the list keeps every row's text and builds a row's
// field and label only when the row comes into view (or is asked for), so opening such a project
// costs the rows on screen, not the whole list.
class kvfilelist : public QScrollArea {
    Q_OBJECT
public:
    kvfilelist(QWidget* parent, int style, const std::string& workfolder, const std::string& fontfolder,
               QWidget* dialogParent, const std::string& extensions, const std::vector<std::string>& filelist,
               const QFont& font);

    void setElementAt(const std::string& text, std::size_t index);
    // Every row's text, in order, as its field shows it (or as it was set, for rows not built).
    std::vector<std::string> texts() const;
    std::size_t rowCount() const { return values.size(); }
    // The row's field and number label, built when first asked for.
    kvfilefield* field(std::size_t row);
    QLabel* rowLabel(std::size_t row);
    // How many rows have their widgets.
    std::size_t builtRows() const;
    void addRow(std::size_t n);
    void setWorkFolder(const std::string& folder);
    void setFileList(const std::vector<std::string>& list);
    void setToolTipText(const std::string& text);
    void setBounds(int x, int y, int width, int height);

    QWidget* grid() const { return fieldgrid; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void widgetSelected(int action);
    void buildRow(std::size_t row);
    // Builds the rows in view, and a screenful on either side.
    void buildVisibleRows();

    QWidget* fieldgrid;
    std::vector<std::string> values;   // every row's text until its field is built
    std::vector<kvfilefield*> fields;  // null for rows not built
    std::vector<QLabel*> labels;
    std::string extensions;
    std::vector<std::string> prefilelist;
    std::string workfolder;
    std::string fontfolder;
    QWidget* dialogParent;
    QFont font;
    std::string tooltip;
};
