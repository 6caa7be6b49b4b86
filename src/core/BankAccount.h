#pragma once
// Bank account identifiers: the IBAN (ISO 13616) and the BIC (ISO 9362).
//
// An IBAN is typed as the bank prints it ("MT84 MALT 0110 0001 2345 MTLC
// AST0 01S") and stored compact and in capitals ("MT84MALT011000012345MTLCAST001S").
// It is valid when its first two letters name a country of the IBAN
// registry, it has that country's length, its account part (BBAN) has the
// letters and digits where the country's format puts them, and its check
// digits satisfy ISO 7064 mod 97-10 (the number read with A = 10 ... Z = 35
// leaves 1 when divided by 97).
//
// A BIC is 8 or 11 characters: four letters for the bank, two for the
// country, two letters or digits for the location (the first not "0" or
// "1", the second not "O") and an optional three for the branch.
//
// The account number of an employee is either an IBAN (it starts with two
// letters) or the bank's own account number of digits alone, as the
// fixed-width bank files take it.

#include <QString>

namespace lark::bank {

// `typed` with every space removed and in capitals.
QString compact(const QString& typed);

// An IBAN in groups of four ("MT84 MALT 0110 ..."); other text is returned
// compacted as it is.
QString grouped(const QString& iban);

// True when the compacted text starts with two letters: it is meant as an IBAN.
bool looksLikeIban(const QString& compactText);

// Why `compactText` is not a valid IBAN, as the end of a sentence ("its check
// digits are wrong"); empty when it is valid.
QString ibanFault(const QString& compactText);

// Why `compactText` is not a valid BIC; empty when it is valid.
QString bicFault(const QString& compactText);

// The IBAN of a country's basic account number (BBAN, compacted), with its
// check digits worked out (98 less the remainder of the IBAN with "00" as
// its check digits, by 97).
QString ibanWithCheckDigits(const QString& country, const QString& bban);

// The registry's IBAN length for a country code; 0 when the country has none.
int ibanLength(const QString& country);

// The message for a field holding a wrong IBAN / BIC / account number, naming
// the field ("Bank Account No.: MT84 MALT ... is not a valid IBAN: its check
// digits are wrong."); empty when the value is valid. An empty value is
// valid (nothing given); the caller decides when one is required.
QString ibanProblem(const QString& field, const QString& typed);
QString bicProblem(const QString& field, const QString& typed);
// An IBAN, or an account number of digits alone (at most 34).
QString accountProblem(const QString& field, const QString& typed);

}  // namespace lark::bank
