#include "NavigationTrees.h"

#include "RefDataCache.h"
#include "core/AppContext.h"

#include <QTreeWidget>

void NavigationTrees::draw(QTreeWidget* tree, const char* groups, const char* members,
                           const char* memberKey, const char* memberCode, int captionLength) {
    if (!tree)
        throw Failure(QStringLiteral("No tree view"));
    RefDataCache* cache = m_ctx.posCache();
    if (!cache)
        throw Failure(QStringLiteral("No reference-data cache"));
    tree->clear();
    const CachedTable& level1 = cache->table(QLatin1String(groups));
    const CachedTable& level2 = cache->table(QLatin1String(members));
    const int code = level1.column(QStringLiteral("Code"));
    const int groupDesc = level1.column(QStringLiteral("Description"));
    const int memberId = level2.column(QLatin1String(memberCode));
    const int memberDesc = level2.column(QStringLiteral("Description"));
    if (code < 0 || memberId < 0 || memberDesc < 0)
        throw Failure(QStringLiteral("Field not found in %1 or %2")
                          .arg(QLatin1String(groups), QLatin1String(members)));
    QTreeWidgetItem* first = nullptr;
    for (int r = 0; r < level1.rowCount(); ++r) {
        const QString groupCode = level1.value(r, code).toString();
        QString caption = groupCode;
        if (captionLength > 0 && groupDesc >= 0)
            caption = level1.value(r, groupDesc).toString().left(captionLength);
        auto* node = new QTreeWidgetItem(tree, {caption});
        if (!first)
            first = node;
        for (int m : level2.rowsWhere({QLatin1String(memberKey)}, {groupCode})) {
            new QTreeWidgetItem(node,
                                {level2.value(m, memberId).toString() + QStringLiteral(" : ") +
                                 level2.value(m, memberDesc).toString()});
        }
    }
    tree->expandAll();
    if (!first)
        throw Failure(QStringLiteral("The tree is empty: no first node to select"));
    tree->setCurrentItem(first);
}

bool NavigationTrees::DrawCustomerTree(QTreeWidget* TreeView) {
    return m_ctx.guardedVoid(QStringLiteral("UUtils.DrawCustomerTree"), 0, [&] {
        draw(TreeView, "ContractCategCDS", "ContractCDS", "ContCateg", "ContNo", 0);
    });
}

bool NavigationTrees::DrawProductTree(QTreeWidget* TreeView) {
    return m_ctx.guardedVoid(QStringLiteral("UUtils.DrawProductTree"), 0, [&] {
        draw(TreeView, "ProdGroupCDS", "ProductsCDS", "GroupCode", "ProdCode", kGroupCaptionLength);
    });
}

QString NavigationTrees::GetSelectedNodeInfos(QTreeWidget* TreeView) {
    return m_ctx.guarded(QStringLiteral("UUtils.GetSelectedNodeInfos"), 0, QString(), [&] {
        QTreeWidgetItem* item = TreeView ? TreeView->currentItem() : nullptr;
        if (!item)
            throw Failure(QStringLiteral("No node selected"));
        const QString caption = item->text(0);
        const int colon = caption.indexOf(QLatin1Char(':'));
        return colon < 0 ? QString() : caption.left(colon).trimmed();
    });
}
