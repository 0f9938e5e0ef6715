/*
 * Builds the descriptions of 440 controls once, on first use, and answers lookups by index, id,
 * module or part. Eight copies of a shared 50-row line template come first, with the line's digit
 * put into ids and names, then 40 global rows. A second table holds the template alone, without
 * digits. Position gives a row its meaning, so the order in which rows are written here must match
 * the index constants in the header. The tables do not change once built, so references to their
 * rows stay valid.
 */
#include "model/ParamTable.h"

#include <map>

namespace vorn::tembra
{
    namespace
    {
        using Table = std::vector<ParamSpec>;

        // The plain juce::String constructor expects ASCII, which a name such as VAIVÉN is not, so
        // the texts of a row are decoded as UTF-8.
        juce::String utf8 (const char* text)
        {
            return juce::String::fromUTF8 (text);
        }

        // A centre of 0 leaves a range straight when the range starts at 0 or is symmetric,
        // because isSkewed wants a value strictly inside and off the middle. OUTPUT, -24..6, is
        // bent by its 0, since its middle is -9.
        ParamSpec real (const char* id, const char* name, float min, float max, float defaultValue,
                        const char* unit = "", float centre = 0.0f)
        {
            ParamSpec p;
            p.id = utf8 (id);
            p.name = utf8 (name);
            p.unit = utf8 (unit);
            p.kind = ParamSpec::kindReal;
            p.min = min;
            p.max = max;
            p.defaultValue = defaultValue;
            p.centre = centre;
            return p;
        }

        ParamSpec onOff (const char* id, const char* name, float defaultValue)
        {
            ParamSpec p;
            p.id = utf8 (id);
            p.name = utf8 (name);
            p.kind = ParamSpec::kindSwitch;
            p.min = 0.0f;
            p.max = 1.0f;
            p.defaultValue = defaultValue;
            return p;
        }

        // The value of a choice is the index of its text, held as a float. The default index is
        // not checked against the list, so it has to stay below the number of texts.
        ParamSpec choice (const char* id, const char* name, int defaultIndex,
                          std::initializer_list<const char*> texts)
        {
            ParamSpec p;
            p.id = utf8 (id);
            p.name = utf8 (name);
            p.kind = ParamSpec::kindChoice;
            for (auto* t : texts)
                p.choices.add (utf8 (t));
            p.min = 0.0f;
            // Seven texts, as for TIMBRE MODEL, give the range 0..6.
            p.max = (float) (p.choices.size() - 1);
            p.defaultValue = (float) defaultIndex;
            return p;
        }

        // The 50 per-line rows with the id suffix as id and the bare NAME as name; the caption is
        // knobLabel's.
        struct LineRow
        {
            ParamSpec spec;
            const char* caption;
        };

        // Row position is the per-line k, so the order has to follow kLineOn = 0 up to kEspDepth =
        // 49. Choice texts are tied to value tables by position too: "1/8T" of LFO SYNC is entry
        // 9, which getLfoSyncBeats reads as 1/3 beat.
        const std::vector<LineRow>& lineRows()
        {
            static const std::vector<LineRow> rows {
                { onOff ("On", "LINE", 1), "" },
                { real ("Level", "LEVEL", 0, 1, 0.75f), "LEVEL" },
                { real ("Pan", "PAN", -1, 1, 0), "PAN" },
                { real ("SendA", "ECHO SEND", 0, 1, 0), "ECHO" },
                { real ("SendB", "SPACE SEND", 0, 1, 0.12f), "SPACE" },
                { real ("Glide", "GLIDE", 0, 2000, 0, "ms", 150), "GLIDE" },

                { onOff ("TimOn", "TIMBRE", 1), "" },
                { choice ("TimModel", "TIMBRE MODEL", 0,
                          { "PAR", "DOBLADO", "CUERDA", "GOLPE", "VOCAL", "BANDA", "PLIEGUE" }),
                  "MODEL" },
                { real ("TimTune", "TUNE", -24, 24, 0, "st"), "TUNE" },
                { real ("TimFine", "FINE", -1, 1, 0), "FINE" },
                { real ("TimColor", "COLOR", 0, 1, 0.35f), "COLOR" },
                { real ("TimShape", "SHAPE", 0, 1, 0.2f), "SHAPE" },
                { real ("TimMorph", "MORPH", 0, 1, 0), "MORPH" },
                { real ("TimSub", "SUB", 0, 1, 0), "SUB" },
                { real ("TimLevel", "TIMBRE LEVEL", 0, 1, 0.8f), "LEVEL" },

                { onOff ("BocOn", "BOCINA", 1), "" },
                { choice ("BocType", "FILTER TYPE", 1, { "LP12", "LP24", "BP", "HP", "NOTCH", "VOWEL" }),
                  "TYPE" },
                { real ("BocCutoff", "CUTOFF", 30, 16000, 1400, "Hz", 900), "CUT" },
                { real ("BocRes", "RESONANCE", 0, 1, 0.2f), "RES" },
                { real ("BocDrive", "FILTER DRIVE", 0, 1, 0.1f), "DRIVE" },
                { real ("BocVowel", "VOWEL", 0, 1, 0), "VOWEL" },
                { real ("BocKeytrack", "KEYTRACK", 0, 1, 0.5f), "KEY" },
                { real ("BocEnv", "FILTER ENV", -1, 1, 0.35f), "ENV" },
                { real ("BocLevel", "BOCINA LEVEL", 0, 1.5f, 1), "LEVEL" },

                { onOff ("ColOn", "COLGAR", 1), "" },
                { choice ("ColMode", "GATE MODE", 0, { "LPG", "VCA", "VCF" }), "MODE" },
                { real ("ColDecay", "GATE DECAY", 15, 6000, 450, "ms", 400), "DECAY" },
                { real ("ColResponse", "RESPONSE", 0, 1, 0.35f), "RESP" },
                { real ("ColOpen", "OPEN", 0, 1, 0), "OPEN" },
                { real ("ColTone", "GATE TONE", 0, 1, 0.7f), "TONE" },
                { real ("ColDrive", "GATE DRIVE", 0, 1, 0), "DRIVE" },
                { real ("ColVelocity", "GATE VELOCITY", 0, 1, 0.5f), "VEL" },
                { real ("ColLevel", "GATE LEVEL", 0, 1.5f, 1), "LEVEL" },

                { onOff ("LlaOn", "LLAMADA", 1), "" },
                { choice ("LlaMode", "ENV MODE", 0, { "AD", "ADSR", "LOOP" }), "MODE" },
                { real ("LlaAttack", "ATTACK", 0.5f, 4000, 2, "ms", 60), "ATK" },
                { real ("LlaDecay", "DECAY", 5, 8000, 320, "ms", 400), "DEC" },
                { real ("LlaSustain", "SUSTAIN", 0, 1, 0.6f), "SUS" },
                { real ("LlaRelease", "RELEASE", 5, 8000, 300, "ms", 400), "REL" },
                { real ("LlaCurve", "CURVE", 0, 1, 0.5f), "CURVE" },
                { real ("LlaVelocity", "ENV VELOCITY", 0, 1, 0.5f), "VEL" },

                { onOff ("EspOn", "ESPERA", 1), "" },
                { choice ("EspWave", "LFO WAVE", 0, { "SINE", "TRI", "SAW", "SQUARE", "RANDOM", "DRIFT" }),
                  "WAVE" },
                { real ("EspRate", "LFO RATE", 0.02f, 40, 1, "Hz", 2), "RATE" },
                { choice (
                      "EspSync", "LFO SYNC", 0,
                      { "FREE", "4 BARS", "2 BARS", "1 BAR", "1/2", "1/4", "1/8", "1/16", "1/4T", "1/8T" }),
                  "SYNC" },
                { real ("EspPhase", "LFO PHASE", 0, 1, 0), "PHASE" },
                { real ("EspFade", "LFO FADE", 0, 4000, 0, "ms", 500), "FADE" },
                { choice ("EspMode", "LFO MODE", 0, { "FREE", "TRIG", "ONE" }), "MODE" },
                { real ("EspSkew", "LFO SKEW", 0, 1, 0.5f), "SKEW" },
                { real ("EspDepth", "LFO DEPTH", 0, 1, 1), "DEPTH" },
            };
            // Checks the count only, and only in debug builds; rows in the wrong order pass.
            jassert ((int) rows.size() == kParamsPerLine);
            return rows;
        }

        // Rows line * 50 + k for k 0..49: id = idPrefix + suffix, name = namePrefix + NAME.
        void fillLine (Table& table, int line, const juce::String& idPrefix, const juce::String& namePrefix)
        {
            const auto& rows = lineRows();
            for (int k = 0; k < kParamsPerLine; ++k)
            {
                // Copied, because the template is shared by all lines and must keep its bare ids
                // for the next call.
                auto row = rows[(size_t) k].spec;
                row.id = idPrefix + row.id;
                row.name = namePrefix + row.name;
                table[(size_t) (line * kParamsPerLine + k)] = std::move (row);
            }
        }

        // Rows run from kSeqOn = 400 to kCruGlide = 439. Here too texts match value tables by
        // position: the default 5 of ECHO TIME is "1/8.", 0.75 beats in getEchoTimeBeats, and the
        // default 3 of CRUCE EVERY is "1 BAR", 4 beats in getCruceEveryBeats.
        void fillGlobals (Table& t)
        {
            ParamSpec rows[] = {
                onOff ("seqOn", "SEQUENCER", 1),
                real ("swing", "SWING", 0, 0.6f, 0),
                choice ("midiMode", "MIDI IN", 0, { "SELECTED LINE", "LINE BY CHANNEL" }),
                onOff ("echoOn", "ECHO", 1),
                choice ("echoType", "ECHO TYPE", 0, { "TAPE", "DIGITAL", "BUCKET", "REVERSE" }),
                choice ("echoTime", "ECHO TIME", 5,
                        { "1/16", "1/8T", "1/16.", "1/8", "1/4T", "1/8.", "1/4", "1/4.", "1/2" }),
                real ("echoFeedback", "ECHO FEEDBACK", 0, 1, 0.4f),
                real ("echoLevel", "ECHO LEVEL", 0, 1, 0.6f),
                onOff ("spaceOn", "SPACE", 1),
                choice ("spaceType", "SPACE TYPE", 2,
                        { "HALL", "ROOM", "PLATE", "SPRING", "SHIMMER", "CLOUD" }),
                real ("spaceSize", "SPACE SIZE", 0, 1, 0.55f),
                real ("spaceDecay", "SPACE DECAY", 0.2f, 12, 2.4f, "s", 2),
                real ("spaceLevel", "SPACE LEVEL", 0, 1, 0.7f),
                real ("output", "OUTPUT", -24, 6, -3, "dB", 0),
                real ("tempo", "TEMPO", 40, 240, 124, "BPM", 110),
                onOff ("vaivenOn", "VAIVÉN", 0),
                real ("vaivenPos", "VAIVÉN POSITION", 0, 1, 0),
                choice (
                    "vaivenRoute", "ROUTE", 0,
                    { "2 SHORES", "3 SHORES", "4 SHORES", "5 SHORES", "6 SHORES", "7 SHORES", "8 SHORES" }),
                onOff ("vaivenTide", "TIDE", 0),
                choice (
                    "vaivenTideRate", "TIDE RATE", 4,
                    { "1/4", "1/2", "1 BAR", "2 BARS", "4 BARS", "8 BARS", "16 BARS", "32 BARS", "64 BARS" }),
                choice ("vaivenTideShape", "TIDE SHAPE", 0, { "SINE", "RAMP", "STEP", "HOLD" }),
                choice ("vaivenCrossing", "CROSSING", 4,
                        { "CUT", "1/16", "1/4", "1/2", "1 BAR", "2 BARS", "4 BARS", "8 BARS", "16 BARS" }),
                onOff ("vaivenPad", "PAD", 0),
                real ("vaivenPadX", "PAD X", 0, 1, 0),
                real ("vaivenPadY", "PAD Y", 0, 1, 0),
                choice ("patChange", "PATTERN CHANGE", 0,
                        { "AT THE END", "AFTER 1 BAR", "AFTER 2 BARS", "AFTER 4 BARS", "AT ONCE" }),
                onOff ("escOn", "ESCUCHA", 1),
                real ("escGain", "ESCUCHA GAIN", -24, 24, 0, "dB"),
                real ("escSense", "ESCUCHA SENSE", 0, 1, 0.5f),
                real ("escThrough", "THROUGH", 0, 1, 0),
                onOff ("dirOn", "DIRECTORIO", 0),
                choice ("dirRoot", "ROOT", 2,
                        { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" }),
                choice ("dirScale", "SCALE", 2,
                        { "CHROMATIC", "MAJOR", "MINOR", "DORIAN", "PHRYGIAN", "LYDIAN", "MIXOLYDIAN",
                          "HARMONIC MINOR", "PENTATONIC MAJOR", "PENTATONIC MINOR", "WHOLE TONE", "FIFTHS" }),
                onOff ("dirFollow", "FOLLOW", 0),
                onOff ("cruOn", "CRUCE", 0),
                real ("cruAmount", "CRUCE WANDER", 0, 1, 0.5f),
                choice ("cruEvery", "CRUCE EVERY", 3,
                        { "1 STEP", "2 STEPS", "1 BEAT", "1 BAR", "2 BARS", "4 BARS", "8 BARS" }),
                real ("cruHop", "CRUCE HOP", 0, 1, 0.25f),
                real ("cruPull", "CRUCE PULL", 0, 1, 0.15f),
                real ("cruGlide", "CRUCE GLIDE", 0, 1, 0.3f),
            };
            // Adding or dropping a global without changing kNumParams stops the build here, as 440
            // - 400 leaves room for exactly 40 rows. Their order is not checked.
            static_assert (std::size (rows) == kNumParams - kFirstGlobal);
            for (size_t i = 0; i < std::size (rows); ++i)
                t[(size_t) kFirstGlobal + i] = rows[i];
        }

        Table buildTable()
        {
            // Both fill functions assign to existing rows by index, so the table gets its full
            // size first.
            Table table ((size_t) kNumParams);
            for (int line = 0; line < kNumLines; ++line)
            {
                const auto digit = juce::String (line + 1);
                fillLine (table, line, "l" + digit, digit + " ");
            }
            fillGlobals (table);
            return table;
        }

        Table buildLineTable()
        {
            Table scratch ((size_t) kNumParams);
            fillLine (scratch, 0, "l", {});
            return Table (scratch.begin(), scratch.begin() + kParamsPerLine);
        }
    }

    namespace detail
    {
        const std::vector<ParamSpec>& paramTable()
        {
            // Built by the first caller, which pays for the allocations; other threads wait until
            // it is done. Being a local static, it can also be used while statics of other files
            // are still being set up.
            static const Table table = buildTable();
            return table;
        }

        const std::vector<ParamSpec>& lineTable()
        {
            static const Table table = buildLineTable();
            return table;
        }
    }

    // The id must match exactly, case included. The map is made on the first call, which also
    // builds the parameter table if nothing has asked for it yet.
    int paramIndexOf (const juce::String& id)
    {
        static const std::map<juce::String, int> indices = []
        {
            std::map<juce::String, int> byId;
            // emplace keeps the first index when an id occurs twice, so a row with a repeated id
            // could not be found.
            for (int i = 0; i < kNumParams; ++i)
                byId.emplace (getParamSpec (i).id, i);
            return byId;
        }();

        const auto found = indices.find (id);
        return found != indices.end() ? found->second : -1;
    }

    juce::String moduleName (int m)
    {
        static const char* const names[] = { "TIMBRE", "BOCINA", "COLGAR", "LLAMADA", "ESPERA", "CENTRAL" };
        return m >= 0 && m < (int) std::size (names) ? juce::String (names[m]) : juce::String();
    }

    int modulePower (int m) noexcept
    {
        static constexpr int power[] = { kTimOn, kBocOn, kColOn, kLlaOn, kEspOn, kLineOn };
        // A number outside the list picks the nearest end, so -1 gives kTimOn and 6 gives kLineOn,
        // whereas moduleName returns an empty name for both.
        return power[juce::jlimit (0, 5, m)];
    }

    // Captions repeat: LEVEL belongs to k 1, 14, 23 and 32, so a caption does not identify a
    // control.
    juce::String knobLabel (int k)
    {
        if (k < 1 || k >= kParamsPerLine)
            return {};
        return lineRows()[(size_t) k].caption;
    }

    juce::String partOf (int index)
    {
        if (index < 0 || index >= kNumParams)
            return {};
        if (index < kFirstGlobal)
        {
            // Folds the eight lines onto one: index 117 gives k 17, which is not below kBocOn but
            // is below kColOn, so BOCINA. Each test relies on the ones before it having failed, so
            // they must stay in ascending order.
            const int k = index % kParamsPerLine;
            if (k < kTimOn)
                return "LINE";
            if (k < kBocOn)
                return "TIMBRE";
            if (k < kColOn)
                return "BOCINA";
            if (k < kLlaOn)
                return "COLGAR";
            if (k < kEspOn)
                return "LLAMADA";
            return "ESPERA";
        }
        // The globals are cut into ranges as well: 400..402 is PLAY, 403..412 FX and 435..439
        // CORDS.
        if (index <= kMidiMode)
            return "PLAY";
        if (index <= kSpaceLevel)
            return "FX";
        if (index >= kCruAmount)
            return "CORDS";
        // Indices 413..434 belong to no part, from OUTPUT and TEMPO up to the CRUCE switch, which
        // stays outside CORDS.
        return {};
    }
}
