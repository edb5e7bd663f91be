#pragma once

#include <QFont>
#include <QScrollArea>

#include <string>
#include <vector>

class QLabel;
class kvfilefield;

// A scrolling column of numbered file fields for parameters that take several files. It grows
// by one row when the user presses the down arrow of its scroll bar at the bottom.
class kvfilelist : public QScrollArea {
    Q_OBJECT
public:
    kvfilelist(QWidget* parent, int style, const std::string& workfolder, const std::string& fontfolder,
               QWidget* dialogParent, const std::string& extensions, const std::vector<std::string>& filelist,
               const QFont& font);

    void setElementAt(const std::string& text, std::size_t index);
    const std::vector<kvfilefield*>& getAllElements() const { return fields; }
    std::size_t rowCount() const { return fields.size(); }
    void addRow(std::size_t n);
    void setWorkFolder(const std::string& folder);
    void setFileList(const std::vector<std::string>& list);
    void setToolTipText(const std::string& text);
    void setBounds(int x, int y, int width, int height);

    QWidget* grid() const { return fieldgrid; }
    QLabel* rowLabel(std::size_t row) const { return labels.at(row); }

private:
    void widgetSelected(int action);

    QWidget* fieldgrid;
    std::vector<kvfilefield*> fields;
    std::vector<QLabel*> labels;
    std::string extensions;
    std::vector<std::string> prefilelist;
    std::string workfolder;
    std::string fontfolder;
    QWidget* dialogParent;
    QFont font;
    std::string tooltip;
};
