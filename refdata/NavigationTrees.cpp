/*
 * Builds the two-level customer and product trees of a QTreeWidget. rowsOf reads one level as
 * (code, description, group) rows, from the till's reference-data cache when the context has one
 * and otherwise from the database sorted by code. draw groups the member rows under their group
 * rows and fills the tree. The public Draw methods only pick the tables and columns and run draw
 * inside the context's guard. GetSelectedNodeInfos reads the code back out of the "code :
 * description" captions that draw writes.
 */
#include "NavigationTrees.h"

#include "RefDataCache.h"
#include "core/AppContext.h"
#include "data/Db.h"

#include <QHash>
#include <QTreeWidget>

namespace {

// One level of a tree: (code, caption) of each group, or (code, description, group) of each
// member.
struct Row {
    QString code;
    QString description;
    QString group;
};

// The rows of a cached table, or of the same table in the database (the full build keeps no
// cache). Table and column names come from the code.
QVector<Row> rowsOf(AppContext& ctx, const char* dataset, const char* table, const char* codeColumn,
                    const char* groupColumn) {
    QVector<Row> rows;
    const QString code = QLatin1String(codeColumn);
    const QString group = groupColumn ? QLatin1String(groupColumn) : QString();
    // The cache is used whenever it exists; rows then come in its stored order.
    if (RefDataCache* cache = ctx.posCache()) {
        const CachedTable& t = cache->table(QLatin1String(dataset));
        const int c = t.column(code);
        const int d = t.column(QStringLiteral("Description"));
        // Without a group column g stays -1. A group column that was asked for but is missing
        // throws instead of giving empty groups.
        const int g = group.isEmpty() ? -1 : t.column(group);
        if (c < 0 || d < 0 || (!group.isEmpty() && g < 0))
            throw Failure(QStringLiteral("Field not found in %1").arg(QLatin1String(dataset)));
        for (int r = 0; r < t.rowCount(); ++r)
            rows.push_back({t.value(r, c).toString(), t.value(r, d).toString(),
                            g < 0 ? QString() : t.value(r, g).toString()});
        return rows;
    }
    QSqlQuery q =
        ctx.db().query(QStringLiteral("SELECT %1, Description%2 FROM %3 ORDER BY %1")
                           .arg(code, group.isEmpty() ? QString() : QStringLiteral(", ") + group,
                                QLatin1String(table)));
    while (q.next())
        rows.push_back({q.value(0).toString(), q.value(1).toString(),
                        group.isEmpty() ? QString() : q.value(2).toString()});
    return rows;
}

} // namespace

void NavigationTrees::draw(QTreeWidget* tree, const Level& groups, const Level& members,
                           int captionLength) {
    if (!tree)
        throw Failure(QStringLiteral("No tree view"));
    // In the till build a missing cache is an error; rowsOf would otherwise read the database
    // instead.
    if (m_ctx.isTillane() && !m_ctx.posCache())
        throw Failure(QStringLiteral("No reference-data cache"));
    const QVector<Row> level1 = rowsOf(m_ctx, groups.dataset, groups.table, groups.code, nullptr);
    const QVector<Row> level2 =
        rowsOf(m_ctx, members.dataset, members.table, members.code, members.group);
    // The till's cache compares codes whatever their letter case, as its lookups do.
    const bool anyCase = m_ctx.posCache() != nullptr;
    const auto key = [anyCase](const QString& code) { return anyCase ? code.toUpper() : code; };
    QHash<QString, QVector<const Row*>> byGroup;
    // The pointers stay valid because level2 is not changed after this. A member whose group
    // matches no group row is never shown.
    for (const Row& m : level2)
        byGroup[key(m.group)].push_back(&m);
    tree->clear();
    QTreeWidgetItem* first = nullptr;
    for (const Row& g : level1) {
        // The product tree passes 30 and shows the group's description cut to 30 characters; the
        // customer tree passes 0 and shows the category code.
        const QString caption = captionLength > 0 ? g.description.left(captionLength) : g.code;
        auto* node = new QTreeWidgetItem(tree, {caption});
        if (!first)
            first = node;
        // A group with no members still gets a node, with no children. Members keep their order
        // from level2.
        for (const Row* m : byGroup.value(key(g.code)))
            new QTreeWidgetItem(node, {m->code + QStringLiteral(" : ") + m->description});
    }
    tree->expandAll();
    // This check comes after clearing, so an empty source leaves the tree empty and the call
    // fails.
    if (!first)
        throw Failure(QStringLiteral("The tree is empty: no first node to select"));
    tree->setCurrentItem(first);
}

bool NavigationTrees::DrawCustomerTree(QTreeWidget* TreeView) {
    return m_ctx.guardedVoid(QStringLiteral("UUtils.DrawCustomerTree"), 0, [&] {
        draw(TreeView, {"ContractCategCDS", "ContractCateg", "Code", nullptr},
             {"ContractCDS", "Contract", "ContNo", "ContCateg"}, 0);
    });
}

bool NavigationTrees::DrawProductTree(QTreeWidget* TreeView) {
    return m_ctx.guardedVoid(QStringLiteral("UUtils.DrawProductTree"), 0, [&] {
        draw(TreeView, {"ProdGroupCDS", "ProdGroup", "Code", nullptr},
             {"ProductsCDS", "Products", "ProdCode", "GroupCode"}, kGroupCaptionLength);
    });
}

QString NavigationTrees::GetSelectedNodeInfos(QTreeWidget* TreeView) {
    return m_ctx.guarded(QStringLiteral("UUtils.GetSelectedNodeInfos"), 0, QString(), [&] {
        QTreeWidgetItem* item = TreeView ? TreeView->currentItem() : nullptr;
        if (!item)
            throw Failure(QStringLiteral("No node selected"));
        const QString caption = item->text(0);
        const int colon = caption.indexOf(QLatin1Char(':'));
        // Group nodes contain no colon and give empty text; "P01 : Pen" gives "P01".
        return colon < 0 ? QString() : caption.left(colon).trimmed();
    });
}
