// The database configuration file: its entries "Mercanto" and "KELD", with the enciphered user
// name, password and test table.

#include "FuzzSupport.h"

#include "core/ConfigFiles.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::initQt(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace fuzz;
    if (size > kMaxInput)
        return 0;
    // ConfigFiles reads the path file from the current directory, so every run works in the
    // scratch folder.
    QDir::setCurrent(scratch());
    // A fixed path file sends the DBConfig key to the fuzzed file written next.
    writeFile(scratchFile(ConfigFiles::pathFileName()),
              "<PathConfig><DBConfig>DBConfig.xml</DBConfig></PathConfig>");
    writeFile(scratchFile(QStringLiteral("DBConfig.xml")), bytes(data, size));

    RunContext ctx;
    ConfigFiles files(*ctx);
    // Each entry is read twice, and both the success and every field must agree, which checks that
    // one read leaves nothing behind that changes the next.
    for (const char* name : {"Mercanto", "KELD"}) {
        DbEntry first;
        DbEntry again;
        const bool ok = files.GetDBParams(QLatin1String(name), first);
        require(files.GetDBParams(QLatin1String(name), again) == ok,
                "the same entry reads the same");
        require(first.Name == again.Name && first.User == again.User &&
                    first.Password == again.Password && first.TestTable == again.TestTable &&
                    first.Driver == again.Driver,
                "the same entry gives the same values");
    }
    return 0;
}
