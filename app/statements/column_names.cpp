/*
 * Tells what a statement's column holds from its heading, and which way money went from a word in
 * a direction column. role_of_heading and direction_of_word work alike: normalised_heading folds
 * the text to one plain spelling, which is then compared whole with the entries of a constant
 * table, and Unknown or None is the answer when nothing matches. Folding and tables belong
 * together: an entry is found only if it is spelled as normalised_heading would give it, so a
 * change to the folding can put entries out of reach without any error.
 */
#include "statements/column_names.hpp"

#include <algorithm>
#include <array>

#include "statements/amounts.hpp"

namespace quorvale::statements {

namespace {

// One known heading and the role it gives its column. The text is compared byte for byte, so a
// capital letter, an underscore or a bracketed part in it would keep the entry from ever matching.
struct Heading {
  std::string_view text;  // as normalised_heading gives it
  ColumnRole role;
};

using enum ColumnRole;

// The languages only group the list for the reader; a lookup runs through all of it and takes the
// first match. A word shared by two languages may stand twice, as "text" and "saldo" do, but a
// later entry with another role would have no effect. Some strings are split, as before the "bit"
// of the French debit: a hex escape takes in every hex digit that follows, so an unbroken literal
// would swallow the "b". An escaped letter followed by 0-9 or a-f needs the same.
constexpr auto kHeadings = std::to_array<Heading>({
    // English
    {"date", Date},
    {"transaction date", Date},
    {"posting date", Date},
    {"posted date", Date},
    {"booking date", Date},
    {"trans date", Date},
    {"trans. date", Date},
    {"txn date", Date},
    {"date posted", Date},
    {"completed date", Date},
    {"started date", OtherDate},
    {"value date", OtherDate},
    {"effective date", OtherDate},
    {"description", Description},
    {"details", Description},
    {"transaction details", Description},
    {"transaction description", Description},
    {"narrative", Description},
    {"merchant", Description},
    {"merchant name", Description},
    {"payee", Description},
    {"name", Description},
    {"memo", Description},
    {"particulars", Description},
    {"counterparty", Description},
    {"beneficiary", Description},
    {"text", Description},
    {"amount", Amount},
    {"transaction amount", Amount},
    {"value", Amount},
    {"sum", Amount},
    {"debit", MoneyOut},
    {"debits", MoneyOut},
    {"debit amount", MoneyOut},
    {"withdrawal", MoneyOut},
    {"withdrawals", MoneyOut},
    {"paid out", MoneyOut},
    {"money out", MoneyOut},
    {"out", MoneyOut},
    {"spent", MoneyOut},
    {"credit", MoneyIn},
    {"credits", MoneyIn},
    {"credit amount", MoneyIn},
    {"deposit", MoneyIn},
    {"deposits", MoneyIn},
    {"paid in", MoneyIn},
    {"money in", MoneyIn},
    {"in", MoneyIn},
    {"received", MoneyIn},
    {"debit/credit", Direction},
    {"credit/debit", Direction},
    {"dr/cr", Direction},
    {"cr/dr", Direction},
    {"d/c", Direction},
    {"c/d", Direction},
    {"transaction type", Direction},
    {"credit debit indicator", Direction},
    {"credit/debit indicator", Direction},
    {"balance", Balance},
    {"running balance", Balance},
    {"balance after", Balance},
    {"available balance", Balance},
    {"ledger balance", Balance},
    {"reference", Reference},
    {"ref", Reference},
    {"ref.", Reference},
    {"transaction id", Reference},
    {"transaction reference", Reference},
    {"fitid", Reference},
    // German
    {"datum", Date},
    {"buchungstag", Date},
    {"buchungsdatum", Date},
    {"buchung", Date},
    {"valuta", OtherDate},
    {"valutadatum", OtherDate},
    {"wertstellung", OtherDate},
    {"wertstellungstag", OtherDate},
    {"verwendungszweck", Description},
    {"buchungstext", Description},
    {"beschreibung", Description},
    {"empf\xC3\xA4nger", Description},
    {"auftraggeber/empf\xC3\xA4nger", Description},
    {"beg\xC3\xBCnstigter/zahlungspflichtiger", Description},
    {"beguenstigter/zahlungspflichtiger", Description},
    {"zahlungsempf\xC3\xA4nger", Description},
    {"name zahlungsbeteiligter", Description},
    {"betrag", Amount},
    {"umsatz", Amount},
    {"buchungsbetrag", Amount},
    {"soll", MoneyOut},
    {"lastschrift", MoneyOut},
    {"ausgang", MoneyOut},
    {"haben", MoneyIn},
    {"gutschrift", MoneyIn},
    {"eingang", MoneyIn},
    {"soll/haben", Direction},
    {"s/h", Direction},
    {"saldo", Balance},
    {"kontostand", Balance},
    {"saldo nach buchung", Balance},
    {"referenz", Reference},
    // French
    {"date op\xC3\xA9ration", Date},
    {"date operation", Date},
    {"date de l'op\xC3\xA9ration", Date},
    {"date comptable", Date},
    {"date de valeur", OtherDate},
    {"date valeur", OtherDate},
    {"libell\xC3\xA9", Description},
    {"libelle", Description},
    {"libell\xC3\xA9 op\xC3\xA9ration", Description},
    {"d\xC3\xA9tail", Description},
    {"d\xC3\xA9tails", Description},
    {"tiers", Description},
    {"montant", Amount},
    {"montant de l'op\xC3\xA9ration", Amount},
    {"d\xC3\xA9"
     "bit",
     MoneyOut},
    {"retrait", MoneyOut},
    {"cr\xC3\xA9"
     "dit",
     MoneyIn},
    {"versement", MoneyIn},
    {"solde", Balance},
    {"r\xC3\xA9"
     "f\xC3\xA9rence",
     Reference},
    // Spanish
    {"fecha", Date},
    {"fecha operaci\xC3\xB3n", Date},
    {"fecha operacion", Date},
    {"fecha contable", Date},
    {"fecha valor", OtherDate},
    {"concepto", Description},
    {"descripci\xC3\xB3n", Description},
    {"descripcion", Description},
    {"movimiento", Description},
    {"beneficiario", Description},
    {"importe", Amount},
    {"cantidad", Amount},
    {"cargo", MoneyOut},
    {"cargos", MoneyOut},
    {"debe", MoneyOut},
    {"adeudo", MoneyOut},
    {"abono", MoneyIn},
    {"abonos", MoneyIn},
    {"haber", MoneyIn},
    {"ingreso", MoneyIn},
    {"saldo disponible", Balance},
    {"referencia", Reference},
    // Italian
    {"data", Date},
    {"data operazione", Date},
    {"data contabile", Date},
    {"data valuta", OtherDate},
    {"descrizione", Description},
    {"causale", Description},
    {"dettagli", Description},
    {"importo", Amount},
    {"dare", MoneyOut},
    {"uscite", MoneyOut},
    {"addebiti", MoneyOut},
    {"avere", MoneyIn},
    {"entrate", MoneyIn},
    {"accrediti", MoneyIn},
    {"saldo contabile", Balance},
    {"riferimento", Reference},
    // Dutch
    {"boekdatum", Date},
    {"transactiedatum", Date},
    {"rentedatum", OtherDate},
    {"omschrijving", Description},
    {"naam / omschrijving", Description},
    {"naam/omschrijving", Description},
    {"mededelingen", Description},
    {"tegenpartij", Description},
    {"naam tegenpartij", Description},
    {"naam", Description},
    {"bedrag", Amount},
    {"af", MoneyOut},
    {"bij", MoneyIn},
    {"af bij", Direction},
    {"af/bij", Direction},
    {"saldo na mutatie", Balance},
    {"kenmerk", Reference},
    // Portuguese
    {"data lan\xC3\xA7"
     "amento",
     Date},
    {"data do movimento", Date},
    {"data movimento", Date},
    {"data valor", OtherDate},
    {"descri\xC3\xA7\xC3\xA3o", Description},
    {"descricao", Description},
    {"hist\xC3\xB3rico", Description},
    {"historico", Description},
    {"valor", Amount},
    {"montante", Amount},
    {"d\xC3\xA9"
     "bito",
     MoneyOut},
    {"debito", MoneyOut},
    {"sa\xC3\xAD"
     "da",
     MoneyOut},
    {"cr\xC3\xA9"
     "dito",
     MoneyIn},
    {"credito", MoneyIn},
    {"entrada", MoneyIn},
    {"refer\xC3\xAAncia", Reference},
    // Swedish, Danish, Norwegian, Finnish
    {"bokf\xC3\xB6ringsdag", Date},
    {"bokf\xC3\xB6ringsdatum", Date},
    {"transaktionsdag", Date},
    {"transaktionsdatum", Date},
    {"bogf\xC3\xB8ringsdato", Date},
    {"dato", Date},
    {"bokf\xC3\xB8ringsdato", Date},
    {"kirjausp\xC3\xA4iv\xC3\xA4", Date},
    {"p\xC3\xA4iv\xC3\xA4m\xC3\xA4\xC3\xA4r\xC3\xA4", Date},
    {"valutadag", OtherDate},
    {"rentedato", OtherDate},
    {"beskrivning", Description},
    {"text", Description},
    {"tekst", Description},
    {"beskrivelse", Description},
    {"meddelande", Description},
    {"mottaker", Description},
    {"selite", Description},
    {"saaja/maksaja", Description},
    {"belopp", Amount},
    {"bel\xC3\xB8"
     "b",
     Amount},
    {"bel\xC3\xB8p", Amount},
    {"summa", Amount},
    {"m\xC3\xA4\xC3\xA4r\xC3\xA4", Amount},
    {"ut", MoneyOut},
    {"uttag", MoneyOut},
    {"udbetaling", MoneyOut},
    {"ut av konto", MoneyOut},
    {"insättning", MoneyIn},
    {"inn", MoneyIn},
    {"indbetaling", MoneyIn},
    {"inn p\xC3\xA5 konto", MoneyIn},
    {"saldo", Balance},
    {"behållning", Balance},
    // Czech, Polish, Hungarian
    {"datum za\xC3\xBA\xC4\x8Dtov\xC3\xA1n\xC3\xAD", Date},
    {"datum transakce", Date},
    {"datum pohybu", Date},
    {"data transakcji", Date},
    {"data operacji", Date},
    {"data ksi\xC4\x99gowania", Date},
    {"d\xC3\xA1tum", Date},
    {"k\xC3\xB6nyvel\xC3\xA9s d\xC3\xA1tuma", Date},
    {"tranzakci\xC3\xB3 d\xC3\xA1tuma", Date},
    {"popis", Description},
    {"n\xC3\xA1zev proti\xC3\xBA\xC4\x8Dtu", Description},
    {"zpr\xC3\xA1va pro p\xC5\x99\xC3\xADjemce", Description},
    {"opis", Description},
    {"tytu\xC5\x82", Description},
    {"opis operacji", Description},
    {"kontrahent", Description},
    {"k\xC3\xB6zlem\xC3\xA9ny", Description},
    {"megnevez\xC3\xA9s", Description},
    {"partner neve", Description},
    {"\xC4\x8D\xC3\xA1stka", Amount},
    {"kwota", Amount},
    {"\xC3\xB6sszeg", Amount},
    {"z\xC5\xAFstatek", Balance},
    {"saldo po operacji", Balance},
    {"egyenleg", Balance},
});

// Values of a direction column, as normalised_heading folds them.
constexpr auto kDirectionWords = std::to_array<std::pair<std::string_view, DirectionWord>>({
    {"d", DirectionWord::Out},
    {"dr", DirectionWord::Out},
    {"debit", DirectionWord::Out},
    {"debet", DirectionWord::Out},
    {"s", DirectionWord::Out},
    {"soll", DirectionWord::Out},
    {"af", DirectionWord::Out},
    {"withdrawal", DirectionWord::Out},
    {"out", DirectionWord::Out},
    {"d\xC3\xA9"
     "bit",
     DirectionWord::Out},
    {"dbit", DirectionWord::Out},
    {"cargo", DirectionWord::Out},
    {"k", DirectionWord::In},
    {"c", DirectionWord::In},
    {"cr", DirectionWord::In},
    {"credit", DirectionWord::In},
    {"kredit", DirectionWord::In},
    {"h", DirectionWord::In},
    {"haben", DirectionWord::In},
    {"bij", DirectionWord::In},
    {"deposit", DirectionWord::In},
    {"in", DirectionWord::In},
    {"cr\xC3\xA9"
     "dit",
     DirectionWord::In},
    {"crdt", DirectionWord::In},
    {"abono", DirectionWord::In},
});

}  // namespace

// Folds a heading in one pass over its bytes: bracketed parts dropped, runs of blanks and
// underscores made one space, capitals lowered, closing punctuation cut. "Transaction_Date (UTC)"
// gives "transaction date". A text that is all brackets, such as "(EUR)", gives an empty string,
// which neither table holds.
std::string normalised_heading(std::string_view heading) {
  std::string out;
  // Brackets open at this point, round and square counted together. Nothing is copied while it is
  // above zero, so an unclosed bracket drops the rest: "Amount (EUR" gives "amount".
  int depth = 0;
  // A separator was seen but is not yet written. It goes out only when another character follows,
  // so a run of blanks becomes one space and "Amount (EUR)" leaves none at its end.
  bool blank = false;
  const std::string_view text = trim_blanks(heading);
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Unsigned, because where plain char is signed a byte such as 0xC3 is negative and would not
    // equal the constants below.
    auto c = static_cast<unsigned char>(text[i]);
    if (c == '(' || c == '[') {
      ++depth;
      continue;
    }
    // A closing bracket with none open is kept as an ordinary character, and `depth` cannot fall
    // below zero.
    if ((c == ')' || c == ']') && depth > 0) {
      --depth;
      continue;
    }
    if (depth > 0) continue;
    if (c == ' ' || c == '_' || c == '\t') {
      // Leading underscores, which trim_blanks leaves in place, must not become a space: "_date"
      // gives "date".
      blank = !out.empty();
      continue;
    }
    if (blank) out.push_back(' ');
    blank = false;
    if (c >= 'A' && c <= 'Z') {
      out.push_back(static_cast<char>(c + 32));
    } else if (c == 0xC3 && i + 1 < text.size()) {
      // In UTF-8 the lead byte 0xC3 covers U+00C0 to U+00FF, where a capital's second byte is 32
      // below its small letter's: É is C3 89, é is C3 A9. 0x97 is left out because it is the
      // multiplication sign, and 0x9F, ß, is already small. The ++i takes the second byte along,
      // so the loop does not meet it again.
      auto next = static_cast<unsigned char>(text[++i]);
      if (next >= 0x80 && next <= 0x9E && next != 0x97)
        next = static_cast<unsigned char>(next + 32);
      out.push_back(static_cast<char>(c));
      out.push_back(static_cast<char>(next));
    } else {
      out.push_back(static_cast<char>(c));
    }
  }
  // Only marks at the very end go, several in a row if need be: "Saldo:" gives "saldo", while
  // "Trans. Date" keeps its inner dot, as the table spells it.
  while (!out.empty() && (out.back() == ':' || out.back() == '.' || out.back() == '*')) {
    out.pop_back();
  }
  return out;
}

// The whole folded heading must equal an entry; parts of it are not tried. "Amount (EUR)" folds to
// "amount" and is Amount, while "Amount EUR" keeps its second word and is Unknown. Headings of a
// value date, such as "Valuta", give OtherDate, which keeps them apart from the booking date.
ColumnRole role_of_heading(std::string_view heading) {
  const std::string name = normalised_heading(heading);
  const auto found = std::ranges::find(kHeadings, std::string_view(name), &Heading::text);
  return found == kHeadings.end() ? ColumnRole::Unknown : found->role;
}

// Cells go through the same folding as headings, so "CR", "Cr." and "cr" are one word and give In.
// Under "Soll/Haben", which role_of_heading calls Direction, a cell "S" is Out and "H" is In. An
// empty cell gives None, and so does a word that is not listed, such as "Card payment" under
// "Transaction type".
DirectionWord direction_of_word(std::string_view value) {
  const std::string word = normalised_heading(value);
  const auto found = std::ranges::find(kDirectionWords, std::string_view(word),
                                       &std::pair<std::string_view, DirectionWord>::first);
  return found == kDirectionWords.end() ? DirectionWord::None : found->second;
}

}  // namespace quorvale::statements
