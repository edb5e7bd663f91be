#pragma once

#include "editor/model/kvtreefieldmodel.h"

#include <QFont>
#include <QString>
#include <QWidget>

#include <map>
#include <string>
#include <tuple>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class kvcolorbutton;
class kvfilefield;
class kvimagetree;

// The editor's control for a menu tree: the nodes in an image tree with "AddChild",
// "AddSibl." and "Del." below it, and beside it one column of controls for the
// sub-parameters that shows the values of the selected node. The tree, the node values and
// their numbering live in a kvtreefieldmodel; this widget only shows them and moves the
// controls' values in and out when the selection changes.
//
// Set-up: register the sub-parameters with their stored values, then call addComplete once.
// Malformed stored values raise kvtreevalueerror and register nothing.
class kvtreefield : public QWidget {
    Q_OBJECT
public:
    kvtreefield(QWidget* parent, int style, QWidget* daddy, const QFont& font, const QFont& font1, const QFont& font2,
                const QFont& font3, const std::string& workfolder, const std::string& fontfolder,
                const std::string& imageextensions, const std::vector<std::string>& fontlist,
                const std::string& separator, int32_t base);

    void addText(const std::string& name, const std::string& tag, const std::string& info, kvtreevalues stored,
                 const std::string& leader, int32_t generator, const std::string& generatorstring);
    void addFile(const std::string& name, const std::string& tag, const std::string& info, kvtreevalues stored,
                 const std::string& leader, int32_t generator, const std::string& generatorstring);
    void addSelection(const std::string& name, const std::string& tag, const std::string& items,
                      const std::string& type, kvtreevalues stored, int32_t generator,
                      const std::string& generatorstring);
    void addColor(const std::string& name, const std::string& tag, const std::string& info, kvtreevalues stored,
                  int32_t generator, const std::string& generatorstring);
    void addCondition(const std::string& name, const std::string& tag, const std::string& info, kvtreevalues stored,
                      int32_t generator, const std::string& generatorstring);
    // Builds the controls and the nodes.
    void addComplete();

    // Every node's values, with the shown node's edits stored first.
    kvtreeparameters getParameters();
    // The first character, at any node, that the effect data cannot carry (kvtypedtext; such a
    // text keeps what was typed until it is edited away); empty when there is none.
    QString refusedCharacter() const;

    // Passed on to the file fields of the sub-parameters.
    void setWorkFolder(const std::string& folder);
    void setFileList(const std::vector<std::string>& list);
    void setToolTipText(const std::string& text);
    void setBounds(int x, int y, int width, int height);

    void addChild_clicked();
    void addSibling_clicked();
    void delete_clicked();
    // A press on the tree: a new selection shows that node's values.
    void mouseClicked();
    void tree_selected();

    const kvtreefieldmodel& model() const { return data; }
    kvimagetree* imageTree() const { return tree; }
    QPushButton* addChildButton() const { return addchildbutton; }
    QPushButton* addSiblingButton() const { return addsiblingbutton; }
    QPushButton* deleteButton() const { return deletebutton; }
    QScrollArea* gridPanel() const { return gridpanel; }
    QWidget* innerPanel() const { return innerpanel; }
    const kvimagetreeitem* shownItem() const { return lastselecteditem; }
    int sizeY() const { return sizey; }

    QLineEdit* textField(std::size_t i) const { return textfields.at(i); }
    kvfilefield* fileField(std::size_t i) const { return filefields.at(i); }
    QComboBox* selectionField(std::size_t i) const { return selectionfields.at(i); }
    kvcolorbutton* colorField(std::size_t i) const { return colorfields.at(i); }
    QCheckBox* conditionField(std::size_t i) const { return conditionfields.at(i); }
    QLabel* label(std::size_t i) const { return labels.at(i); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void updateDatabase();
    void loadValues(const kvimagetreeitem& node);
    // The node's value in the code page, keeping the typed text when the code page lacks a
    // character of it; and the text to show for a value.
    std::string store(const kvimagetreeitem& node, kvtreefieldmodel::kind k, std::size_t index, const QString& text);
    QString shown(const kvimagetreeitem& node, kvtreefieldmodel::kind k, std::size_t index) const;
    void setControlsVisible(bool visible);
    QLabel* addLabel(const std::string& tag, int y);

    kvimagetree* tree;
    kvtreefieldmodel data;
    QPushButton* addchildbutton;
    QPushButton* addsiblingbutton;
    QPushButton* deletebutton;
    QScrollArea* gridpanel;
    QWidget* innerpanel;

    std::vector<QLineEdit*> textfields;
    std::vector<kvfilefield*> filefields;
    std::vector<QComboBox*> selectionfields;
    std::vector<kvcolorbutton*> colorfields;
    std::vector<QCheckBox*> conditionfields;
    std::vector<QLabel*> labels;

    // Texts and typed selections holding characters the code page lacks, as typed; the model
    // holds them with "?".
    std::map<std::tuple<const kvimagetreeitem*, kvtreefieldmodel::kind, std::size_t>, QString> typed;
    kvimagetreeitem* lastselecteditem = nullptr;
    QWidget* daddy;
    std::string workfolder;
    std::string fontfolder;
    std::string imageextensions;  // kept; the file fields offer every file
    std::vector<std::string> fontlist;
    QFont font1;
    QFont font2;
    QFont font3;
    int sizey = 0;
};
