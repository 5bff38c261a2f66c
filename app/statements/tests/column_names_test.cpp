// Column headings in the languages of banks' exports, and direction words.
#include "statements/column_names.hpp"

#include <gtest/gtest.h>

namespace quorvale::statements {
namespace {

// Headings are matched whole after folding case, accented capitals included, and after dropping
// outer blanks. A currency in brackets does not get in the way, so "Amount (EUR)" is still Amount,
// but near misses such as "Dates" and "Notes and more" stay Unknown. "Value Date" has a role apart
// from Date, which keeps it from competing with the booking date.
TEST(ColumnNamesTest, HeadingsInTheCommonLanguages) {
  using enum ColumnRole;
  // "D\xC3\xA9" and "bit" are separate literals because b is a hex digit and would be drawn into
  // the escape; the r in "op\xC3\xA9ration" is not, so that one needs no split.
  const struct {
    const char* heading;
    ColumnRole role;
  } cases[] = {
      {"Transaction Date", Date},
      {"Posting Date", Date},
      {"Booking Date", Date},
      {"DATE", Date},
      {" Date ", Date},
      {"Buchungstag", Date},
      {"Datum", Date},
      {"Fecha", Date},
      {"Data operazione", Date},
      {"Boekdatum", Date},
      {"Bokf\xC3\xB6ringsdag", Date},
      {"Date op\xC3\xA9ration", Date},
      {"DATE OP\xC3\x89RATION", Date},  // É folded
      {"Datum za\xC3\xBA\xC4\x8Dtov\xC3\xA1n\xC3\xAD", Date},
      {"Value Date", OtherDate},
      {"Wertstellung", OtherDate},
      {"Details", Description},
      {"Merchant Name", Description},
      {"Narrative", Description},
      {"Payee", Description},
      {"Memo", Description},
      {"Verwendungszweck", Description},
      {"Libell\xC3\xA9", Description},
      {"Concepto", Description},
      {"Omschrijving", Description},
      {"Descri\xC3\xA7\xC3\xA3o", Description},
      {"Popis", Description},
      {"Tytu\xC5\x82", Description},
      {"Amount", Amount},
      {"Amount (EUR)", Amount},
      {"Betrag [EUR]", Amount},
      {"Betrag", Amount},
      {"Importe", Amount},
      {"Bedrag", Amount},
      {"Kwota", Amount},
      {"\xC3\x96sszeg", Amount},
      {"transaction_amount", Amount},
      {"Debit", MoneyOut},
      {"Withdrawals", MoneyOut},
      {"Paid out", MoneyOut},
      {"D\xC3\xA9"
       "bit",
       MoneyOut},
      {"Soll", MoneyOut},
      {"Cargo", MoneyOut},
      {"Credit", MoneyIn},
      {"Deposits", MoneyIn},
      {"Paid in", MoneyIn},
      {"Cr\xC3\xA9"
       "dit",
       MoneyIn},
      {"Haben", MoneyIn},
      {"Abono", MoneyIn},
      {"Af Bij", Direction},
      {"DR/CR", Direction},
      {"Transaction Type", Direction},
      {"Balance", Balance},
      {"Saldo", Balance},
      {"Solde", Balance},
      {"Kontostand", Balance},
      {"Reference", Reference},
      {"Notes and more", Unknown},
      {"", Unknown},
      {"Dates", Unknown},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.heading);
    EXPECT_EQ(role_of_heading(c.heading), c.role);
  }
}

// The whole value has to be a known word: "C" means money in, but "Card payment", which begins
// with the same letter, means nothing. Case and outer blanks are ignored, as " dr " and "credit"
// show. None covers both an empty value and an unknown one, so a caller that must tell them apart
// has to look at the text itself.
TEST(ColumnNamesTest, DirectionWords) {
  const struct {
    const char* value;
    DirectionWord direction;
  } cases[] = {
      {"D", DirectionWord::Out},     {"DR", DirectionWord::Out},
      {"Debit", DirectionWord::Out}, {"S", DirectionWord::Out},
      {"Af", DirectionWord::Out},    {" dr ", DirectionWord::Out},
      {"K", DirectionWord::In},      {"C", DirectionWord::In},
      {"CR", DirectionWord::In},     {"credit", DirectionWord::In},
      {"H", DirectionWord::In},      {"Bij", DirectionWord::In},
      {"", DirectionWord::None},     {"Card payment", DirectionWord::None},
      {"X", DirectionWord::None},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(direction_of_word(c.value), c.direction);
  }
}

}  // namespace
}  // namespace quorvale::statements
