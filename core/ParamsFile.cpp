#include "ParamsFile.h"

#include "AppContext.h"
#include "Cipher.h"
#include "ConfigFiles.h"
#include "XmlFiles.h"

#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

struct Field {
    const char* element;
    QString* value;
};

QDomElement recordElement(const QDomDocument& doc, const QString& name) {
    const QDomElement record = doc.documentElement().firstChildElement(name);
    if (record.isNull())
        throw Failure(QStringLiteral("Element \"%1\" not found in the parameters file").arg(name));
    return record;
}

void readFields(const QDomElement& record, std::initializer_list<Field> fields) {
    for (const Field& f : fields) {
        const QDomElement e = record.firstChildElement(QString::fromLatin1(f.element));
        if (!e.isNull())
            *f.value = e.text();
    }
}

void writeFields(QDomDocument& doc, QDomElement record, std::initializer_list<Field> fields) {
    for (const Field& f : fields) {
        QDomElement e = record.firstChildElement(QString::fromLatin1(f.element));
        if (e.isNull())
            continue;
        while (e.hasChildNodes())
            e.removeChild(e.firstChild());
        // A value made of blanks would be dropped by the reader as a plain text node.
        Cipher::writeElementText(doc, e, *f.value);
    }
}

} // namespace

// Up to three attempts one second apart while the file exists but cannot be opened (held by
// another program). A missing file is not waited for: it will not appear by itself.
template <class Fn> bool ParamsFile::withFile(const QString& location, bool write, Fn&& fn) {
    return m_ctx.guarded(location, 0, false, [&] {
        ConfigFiles files(m_ctx);
        const QString path = files.GetFilePath(QStringLiteral("ParamsFile"));
        if (path.isEmpty() || !QFileInfo::exists(path))
            throw Failure(QStringLiteral("Parameters file not found: \"%1\"").arg(path));
        for (int attempt = 1; attempt <= kAttempts; ++attempt) {
            if (files.CanAppendToFile(path)) {
                QDomDocument doc;
                XmlFiles::load(path, doc);
                fn(doc);
                if (write) {
                    // The document is written in UTF-8: a declaration naming another encoding
                    // (a file saved as ISO-8859-1) would have the next read garble its accents.
                    const QDomNode declaration = doc.firstChild();
                    if (declaration.isProcessingInstruction() &&
                        declaration.nodeName() == QLatin1String("xml"))
                        doc.replaceChild(doc.createProcessingInstruction(
                                             QStringLiteral("xml"),
                                             QStringLiteral("version=\"1.0\" encoding=\"UTF-8\"")),
                                         declaration);
                    // Written to a new file and renamed over the old one: a failure part-way
                    // never leaves a truncated parameters file.
                    // Saved after every sale, mostly with what it already says: a file that
                    // would come out the same is left as it is (no new file, no disk flush).
                    const QByteArray after = doc.toByteArray(2);
                    QFile current(path);
                    if (current.open(QIODevice::ReadOnly) && current.readAll() == after)
                        return true;
                    QSaveFile out(path);
                    if (!out.open(QIODevice::WriteOnly))
                        throw Failure(out.errorString());
                    out.write(after);
                    if (!out.commit())
                        throw Failure(out.errorString());
                }
                return true;
            }
            if (attempt < kAttempts)
                m_ctx.sleep(kRetryDelayMs);
        }
        return false;
    });
}

bool ParamsFile::GetLastSalerContractInfos(LastSaler& out) {
    return withFile(QStringLiteral("UUtils.GetLastSalerContractInfos"), false,
                    [&](QDomDocument& doc) {
                        readFields(recordElement(doc, QStringLiteral("LastSaler")),
                                   {{"ContractCode", &out.ContractCode},
                                    {"Login", &out.Login},
                                    {"WHCode", &out.WHCode},
                                    {"BINCode", &out.BINCode},
                                    {"Paydesk", &out.Paydesk}});
                    });
}

bool ParamsFile::SaveLastSalerInfos(const LastSaler& in) {
    LastSaler v = in;
    return withFile(QStringLiteral("UUtils.SaveLastSalerInfos"), true, [&](QDomDocument& doc) {
        writeFields(doc, recordElement(doc, QStringLiteral("LastSaler")),
                    {{"ContractCode", &v.ContractCode},
                     {"Login", &v.Login},
                     {"WHCode", &v.WHCode},
                     {"BINCode", &v.BINCode},
                     {"Paydesk", &v.Paydesk}});
    });
}

bool ParamsFile::GetLastClientInfos(LastClient& out) {
    return withFile(QStringLiteral("UUtils.GetLastClientInfos"), false, [&](QDomDocument& doc) {
        readFields(recordElement(doc, QStringLiteral("LastClient")),
                   {{"ContractCode", &out.ContractCode},
                    {"Code", &out.Code},
                    {"SaleTransact", &out.SaleTransact}});
    });
}

bool ParamsFile::SaveLastClientInfos(const LastClient& in) {
    LastClient v = in;
    return withFile(QStringLiteral("UUtils.SaveLastClientInfos"), true, [&](QDomDocument& doc) {
        writeFields(doc, recordElement(doc, QStringLiteral("LastClient")),
                    {{"ContractCode", &v.ContractCode},
                     {"Code", &v.Code},
                     {"SaleTransact", &v.SaleTransact}});
    });
}
