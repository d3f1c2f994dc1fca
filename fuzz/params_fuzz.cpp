// The workstation's parameters file: the last seller and the last customer. Each record read is
// written back and read again: it must come back unchanged, and the other record untouched.

#include "FuzzSupport.h"

#include "core/ConfigFiles.h"
#include "core/ParamsFile.h"

namespace {

// Equal field by field; the fields that differ are printed.
bool same(std::initializer_list<std::pair<const QString&, const QString&>> fields) {
    // Checks every pair instead of stopping at the first, so all differing fields are printed
    // before the run stops.
    bool all = true;
    for (const auto& [a, b] : fields) {
        if (a != b) {
            std::fprintf(stderr, "\"%s\" != \"%s\"\n", qPrintable(a), qPrintable(b));
            all = false;
        }
    }
    return all;
}

bool same(const LastSaler& a, const LastSaler& b) {
    return same({{a.Login, b.Login},
                 {a.ContractCode, b.ContractCode},
                 {a.WHCode, b.WHCode},
                 {a.Paydesk, b.Paydesk},
                 {a.BINCode, b.BINCode}});
}

bool same(const LastClient& a, const LastClient& b) {
    return same(
        {{a.ContractCode, b.ContractCode}, {a.Code, b.Code}, {a.SaleTransact, b.SaleTransact}});
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::initQt(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace fuzz;
    if (size > kMaxInput)
        return 0;
    // ConfigFiles resolves its path file from the current directory; that path file names
    // Params.xml, which holds the fuzzed bytes.
    QDir::setCurrent(scratch());
    writeFile(scratchFile(ConfigFiles::pathFileName()),
              "<PathConfig><ParamsFile>Params.xml</ParamsFile></PathConfig>");
    writeFile(scratchFile(QStringLiteral("Params.xml")), bytes(data, size));

    RunContext ctx;
    ParamsFile params(*ctx);
    LastSaler seller;
    LastClient client;
    // Both records are read before anything is written, so the customer read here is the one the
    // later check compares against.
    const bool sellerRead = params.GetLastSalerContractInfos(seller);
    const bool clientRead = params.GetLastClientInfos(client);

    // Only a seller that was read and then saved is checked; a save that fails just skips the
    // check.
    if (sellerRead && params.SaveLastSalerInfos(seller)) {
        LastSaler back;
        require(params.GetLastSalerContractInfos(back), "the seller reads after it was written");
        require(same(back, seller), "the seller written reads back unchanged");
        LastClient other;
        // Writing the seller must leave the customer exactly as readable as before and, when it
        // was read, with the same values.
        require(params.GetLastClientInfos(other) == clientRead,
                "writing the seller keeps the customer");
        require(!clientRead || same(other, client), "writing the seller keeps the customer");
    }
    // This runs after the seller's rewrite, so the customer is read from the file that write
    // produced.
    if (clientRead && params.SaveLastClientInfos(client)) {
        LastClient back;
        require(params.GetLastClientInfos(back), "the customer reads after it was written");
        require(same(back, client), "the customer written reads back unchanged");
    }
    // The values the sale screens write: codes, a login, a transaction description.
    const LastSaler typed{QStringLiteral("QZK"), QStringLiteral("SLR-001 & <Co>"),
                          QStringLiteral("WH1"), QStringLiteral("PD 1"), QStringLiteral("B'1")};
    // The fixed values hold '&', '<', '>', an apostrophe and a space, which the file must escape
    // and give back.
    if (sellerRead && params.SaveLastSalerInfos(typed)) {
        LastSaler back;
        require(params.GetLastSalerContractInfos(back), "the seller reads after it was written");
        // Starts from what was written; the loop below clears each field whose element the fuzzed
        // file lacks.
        LastSaler expected = typed;
        // A field whose element is missing is neither written nor read.
        for (auto [field, was] : {std::pair{&expected.Login, &back.Login},
                                  std::pair{&expected.ContractCode, &back.ContractCode},
                                  std::pair{&expected.WHCode, &back.WHCode},
                                  std::pair{&expected.Paydesk, &back.Paydesk},
                                  std::pair{&expected.BINCode, &back.BINCode}}) {
            // A field that reads back null has no element in the file, so it is not expected to
            // carry the written value.
            if (was->isNull())
                *field = QString();
        }
        require(same(back, expected), "the seller written reads back unchanged");
    }
    return 0;
}
