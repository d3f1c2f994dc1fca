// The path file PathConfig.xml, read from the current directory: its keys, the language setting,
// and the database configuration file that its key "DBConfig" names.

#include "FuzzSupport.h"

#include "core/Cipher.h"
#include "core/ConfigFiles.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::initQt(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace fuzz;
    if (size > kMaxInput)
        return 0;
    QDir::setCurrent(scratch());
    writeFile(scratchFile(ConfigFiles::pathFileName()), bytes(data, size));
    // A database configuration file beside it, for the inputs that name it.
    writeFile(scratchFile(QStringLiteral("DBConfig.xml")),
              QStringLiteral("<DBConfig><Databases><Mercanto><Name>mercanto.db</Name>"
                             "<User>%1</User><Password></Password><TestTable>%2</TestTable>"
                             "</Mercanto></Databases></DBConfig>")
                  .arg(Cipher::encipherConfigValue(QStringLiteral("shop")).toHtmlEscaped(),
                       Cipher::encipherConfigValue(QStringLiteral("DUAL")).toHtmlEscaped())
                  .toUtf8());

    RunContext ctx;
    ConfigFiles files(*ctx);
    for (const char* key : {"DBConfig", "Reports", "ParamsFile", "Language"}) {
        const QString value = files.GetFilePath(QLatin1String(key));
        require(value == files.GetFilePath(QLatin1String(key)), "the same key reads the same");
    }
    files.GetLanguageSetting();
    DbEntry entry;
    files.GetDBParams(QStringLiteral("Mercanto"), entry);
    return 0;
}
