// Descriptions as a person compares them: "SAFEWAY #1552 02/05" and "Safeway 61.04" are the
// same shop. Used to learn which account a payee goes to and to find duplicates.
#pragma once

#include <string>
#include <string_view>

namespace quorvale::statements {

// Lower-case words of the description without those holding a digit (dates, card and store
// numbers, references, amounts) and without punctuation, one blank between them.
std::string payee_key(std::string_view description);

// Whether two descriptions name the same payee: equal keys, or one key's words begin the
// other's ("safeway" and "safeway fuel"). An empty key is like nothing.
bool same_payee(std::string_view a_key, std::string_view b_key);

// Lower case (ASCII letters), blanks at either end removed and runs of blanks made one: how
// rules compare texts.
std::string folded_text(std::string_view text);

}  // namespace quorvale::statements
