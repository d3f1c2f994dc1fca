#include "SaleClaim.h"

std::unique_ptr<SaleClaim> SaleClaim::take(AppContext& ctx, int TransID, const QString&) {
    return std::unique_ptr<SaleClaim>(new SaleClaim(ctx, TransID));
}
SaleClaim::~SaleClaim() = default;
bool SaleClaim::update(const QString&, const QString&) {
    return true;
}
bool SaleClaim::stillHeld() {
    return true;
}
void SaleClaim::finish() {}
