/*
 * Copies the report templates built into the program's resources out to a folder on disk, where a
 * shop can edit them. fileNames fixes which files are copied, and install registers the resource
 * bundle, then copies each file that is missing or, when asked, each one.
 */
#include "ReportTemplates.h"

#include "core/Failure.h"

#include <QDir>
#include <QFile>

static void initTemplateResources() {
    Q_INIT_RESOURCE(templates);
}

namespace ReportTemplates {

QStringList fileNames() {
    return {QStringLiteral("ReportSaleTicket.rav"), QStringLiteral("ReportCash-IS_Inv.rav"),
            QStringLiteral("ReportNote.rav"),       QStringLiteral("ReportReceipt.rav"),
            QStringLiteral("ReportInvoices.rav"),   QStringLiteral("ReportSalesStatment.rav"),
            QStringLiteral("ReportInventory.rav"),  QStringLiteral("ReportItemSerialNo.rav")};
}

void install(const QString& folder, bool overwrite) {
    initTemplateResources();
    if (!QDir().mkpath(folder))
        throw Failure(QStringLiteral("Cannot create the report folder %1").arg(folder));
    for (const QString& name : fileNames()) {
        const QString target = QDir(folder).filePath(name);
        if (QFile::exists(target)) {
            if (!overwrite)
                continue;
            // QFile::copy never replaces an existing file, so the old template is removed first
            // when overwrite is set.
            QFile::remove(target);
        }
        if (!QFile::copy(QStringLiteral(":/reports/") + name, target))
            throw Failure(QStringLiteral("Cannot write the report template %1").arg(target));
        // A file copied out of the resources stays read-only, so owner write is granted here so
        // that the shop can edit it.
        QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                          QFile::ReadOther);
    }
}

} // namespace ReportTemplates
