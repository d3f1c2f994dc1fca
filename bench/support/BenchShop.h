#pragma once

class Db;

// The reference data of the sale benchmarks' shop: one counter (W1/B1) of seller SLR001, the
// walk-in customer CASH, tariff T1 (bands 1-9 and from 10), tax group G1 (VAT 19.25 % and a 2 %
// local tax on the taxed amount), day category DC1 with every hour peak, a "Cash Sale"
// transaction the cashier QZK may use, cash pay mode, two decimals in XAF. No product, stock or
// paydesk: each benchmark adds its own.
void addCounterShop(Db& db);
