/*
 * Writes a set of cords as one line of text and reads such a line back. Reading takes each piece
 * apart at its first ">", "=" and ".", builds a cord from it and adds the cord only after
 * cordEndsExist and findCord have passed it, so a bad piece costs one cord and not the whole set.
 * Amounts are written with three decimals, so a trip through text turns 0.1234 into 0.123.
 */
#include "processor/CordsText.h"

#include "model/MusicTables.h"
#include "model/ParamTable.h"
#include "model/PatternText.h"
#include "processor/CordWiring.h"

#include <cmath>

namespace vorn::tembra
{
    namespace
    {
        struct Ends
        {
            int line = 0;
            int index = 0;
        };

        // "line.index": each part read as atoi reads it.
        Ends readEnds (const juce::String& side)
        {
            return { text::readInt (side.upToFirstOccurrenceOf (".", false, false)),
                     text::readInt (side.fromFirstOccurrenceOf (".", false, false)) };
        }
    }

    juce::String cordsToText (const Cords& cords)
    {
        juce::StringArray tokens;
        const int used = juce::jlimit (0, kMaxCords, cords.count);

        for (int c = 0; c < used; ++c)
        {
            const auto& cord = cords.cords[(size_t) c];
            // An amount that is not finite is written as the default cord's, so the text holds a
            // plain number in every token.
            const float amount = std::isfinite (cord.amount) ? cord.amount : Cord().amount;

            juce::String token;
            token << cord.fromLine << "." << cord.fromSource << ">" << cord.toLine << "." << cord.toDest << "="
                  << juce::String (amount, 3);
            if (cord.anchored)
                token << "a";
            tokens.add (token);
        }
        return tokens.joinIntoString (" ");
    }

    Cords cordsFromText (const juce::String& text)
    {
        Cords cords;
        const auto pieces = juce::StringArray::fromTokens (text, " ", "");

        for (const auto& piece : pieces)
        {
            if (cords.count >= kMaxCords)
                break;
            if (piece.isEmpty())
                continue;

            const auto left = readEnds (piece.upToFirstOccurrenceOf (">", false, false));
            const auto right = readEnds (piece.fromFirstOccurrenceOf (">", false, false)
                                             .upToFirstOccurrenceOf ("=", false, false));

            Cord cord;
            cord.fromLine = left.line;
            cord.fromSource = left.index;
            cord.toLine = right.line;
            cord.toDest = right.index;
            // Read as a double, so a number beyond a float's range still clamps to its end.
            const double amount = vorn::tembra::text::readNumber (piece.fromFirstOccurrenceOf ("=", false, false)).value_or (0.0);
            cord.amount = std::isfinite (amount) ? (float) juce::jlimit (-1.0, 1.0, amount) : Cord().amount;
            cord.anchored = piece.getLastCharacter() == 'a';

            // A cord whose ends do not exist, or a second one between the same ends, is skipped.
            if (! cordEndsExist (cord) || findCord (cords, cord) >= 0)
                continue;

            // The count rises only here, so skipped pieces leave no gap and the cords stay in text
            // order.
            cords.cords[(size_t) cords.count++] = cord;
        }
        return cords;
    }
}
