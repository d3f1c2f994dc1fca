#pragma once

#include <QString>

class AppContext;
class QTreeWidget;

// The customer tree (contracts by contract category) and the product tree (products by product
// group) of the navigation pane: built from the reference-data cache in the till build, from the
// database in the full build.
class NavigationTrees {
public:
    static constexpr int kGroupCaptionLength = 30;

    explicit NavigationTrees(AppContext& ctx)
        : m_ctx(ctx) {}

    // Rebuilds the tree: one node per category, its contracts "ContNo : Description" under it.
    bool DrawCustomerTree(QTreeWidget* TreeView);
    // One node per product group (its description cut to 30 characters), its products
    // "ProdCode : Description" under it.
    bool DrawProductTree(QTreeWidget* TreeView);
    // The code of the selected node: the caption before the first ":", without blanks around it;
    // empty for a category or group node. Empty (logged) when no node is selected.
    QString GetSelectedNodeInfos(QTreeWidget* TreeView);

private:
    // A level of a tree: its cached table, the same table in the database, its code column and,
    // for members, the column naming their group.
    struct Level {
        const char* dataset;
        const char* table;
        const char* code;
        const char* group;
    };
    void draw(QTreeWidget* tree, const Level& groups, const Level& members, int captionLength);
    AppContext& m_ctx;
};
