// The JSON shapes of the report answers; amounts and dates as everywhere else in the books.
#include "ledger/json.hpp"

namespace ledger {

// Writes the report types as JSON objects, each naming its fields under fixed keys, with nested
// lines and sections going through the overloads here; the keys are what readers of the output
// depend on, so renaming one changes the format.
void write_json(JsonWriter& w, const CategoryLine& value) {
  write_object(w, Member{"account_id", value.account_id}, Member{"amounts", value.amounts},
               Member{"total", value.total}, Member{"average", value.average});
}

void write_json(JsonWriter& w, const CategorySection& value) {
  write_object(w, Member{"lines", value.lines}, Member{"totals", value.totals},
               Member{"total", value.total}, Member{"average", value.average});
}

// Amounts and totals inside both sections follow the order of ends: the third value belongs to the
// third date.
void write_json(JsonWriter& w, const CategoryReport& value) {
  write_object(w, Member{"ends", value.ends}, Member{"expenses", value.expenses},
               Member{"revenues", value.revenues});
}

void write_json(JsonWriter& w, const NetWorthPoint& value) {
  write_object(w, Member{"date", value.date}, Member{"assets", value.assets},
               Member{"liabilities", value.liabilities}, Member{"net_worth", value.net_worth});
}

void write_json(JsonWriter& w, const FullReport& value) {
  write_object(w, Member{"categories", value.categories}, Member{"net_worth", value.net_worth});
}

}  // namespace ledger
