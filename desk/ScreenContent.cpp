/*
 * Turns a DeskReading into the texts, cells and colour that the desk's screen prints. fillScreen
 * writes the title and tint from the page, then asks one helper each for the subtitle, the info,
 * the eight cells, the hold line and the transport line. The helpers only read the DeskReading, so
 * their order does not matter. A held step, where there is one, takes the place of the new-trig
 * values on the TRIG page and of the knob values it locks on the sound pages.
 */
#include "desk/ScreenContent.h"

#include "desk/DeskTables.h"
#include "desk/StepWord.h"
#include "model/Conditions.h"
#include "model/MusicTables.h"
#include "model/ParamTable.h"

#include <cmath>

namespace vorn::tembra::ui
{
    namespace
    {
        // Counted as page - 1, so this is the LINE page. subtitleOf leaves it out of the power
        // test.
        constexpr int kCentralModule = 5;
        // Standalone the tempo stands before the preset name in the same field, so fewer
        // characters are left for the name.
        constexpr int kPresetCharsStandalone = 14, kPresetCharsHost = 20;
        constexpr int kCellValueChars = 10;

        // A single-precision product rounded to the nearest whole number, a half to the even one.
        int nearest (float product) { return (int) std::lrint (product); }

        // Switches are read as floats, so the middle decides: 0.49 is off, 0.5 is on.
        bool isOff (DeskReading const& r, int index) { return r.value (index) < 0.5f; }

        // "A B C" gives "B C"; a name without a blank gives an empty text, unlike afterLastBlank,
        // which then returns the whole name.
        juce::String afterFirstBlank (juce::String const& name)
        {
            const int blank = name.indexOfChar (' ');
            return blank < 0 ? juce::String() : name.substring (blank + 1);
        }

        juce::String afterLastBlank (juce::String const& name)
        {
            const int blank = name.lastIndexOfChar (' ');
            return blank < 0 ? name : name.substring (blank + 1);
        }

        juce::String subtitleOf (DeskReading const& r)
        {
            const auto lineWord = "LINE " + juce::String (r.line + 1) + "  ";
            if (r.page <= kTrigPage)
                return lineWord + (r.heldStep >= 0 ? stepWord (r.heldStep) : juce::String ("NEW TRIGS"));

            if (r.page < kFxPage)
            {
                // Line parameters lie one line after another, so the switch is found at line *
                // kParamsPerLine plus its place within the line.
                const int m = r.page - 1;
                const bool off = m != kCentralModule && isOff (r, r.shownLine() * kParamsPerLine + modulePower (m));
                return lineWord + moduleName (m) + (off ? "  OFF" : "");
            }

            if (r.section == kCruceSection)
                return juce::String ("CRUCE  THE CORDS WANDER") + (isOff (r, kCruOn) ? "  OFF" : "");
            // CRUCE has the highest section number and would pass this test as well, so it has to
            // be handled before it. What remains below is ECHO, SPACE and the module slots.
            if (r.section >= kEscuchaSection)
                return "ESCUCHA + DIRECTORIO  (THE SIDE CHAIN)";
            return "LARGA DISTANCIA  ECHO + SPACE";
        }

        juce::String infoOf (DeskReading const& r)
        {
            if (r.standalone)
                return juce::String (r.value (kTempo), 1) + "  " + r.presetName.substring (0, kPresetCharsStandalone).toUpperCase();
            return r.presetName.substring (0, kPresetCharsHost).toUpperCase();
        }

        // The caption of FX encoder i for global parameter g.
        juce::String fxLabel (int section, int i, int g)
        {
            // The prefixes E and S tell the echo's four encoders from the space's four; only 6
            // characters of the name follow, to fit the narrow cell.
            const auto& name = getParamSpec (g).name;
            if (section == kCruceSection)
                return afterFirstBlank (name);
            if (section >= kEscuchaSection)
                return afterLastBlank (name).substring (0, 7);
            return juce::String (i < 4 ? "E " : "S ") + afterFirstBlank (name).substring (0, 6);
        }

        // Writes one cell and leaves enabled alone unless the encoder has no work, so the cell
        // should come in with its default values.
        void fillCell (DeskView::Cell& cell, DeskReading const& r, int i)
        {
            if (r.page <= kTrigPage)
            {
                const auto* held = r.held();
                cell.label = kTrigFields[(size_t) i];
                cell.value = trigFieldText (held != nullptr ? *held : r.newTrig, i);
                return;
            }

            const int p = r.encoderParam[(size_t) i];
            if (p < 0)
            {
                cell.enabled = false;
                return;
            }

            // On a sound page p counts within a line and g adds the line's offset; on the FX page
            // p is already global. Locks and knob captions go by p, values by g.
            const bool soundPage = r.page < kFxPage;
            const int g = soundPage ? r.shownLine() * kParamsPerLine + p : p;
            cell.label = soundPage ? knobLabel (p) : fxLabel (r.section, i, g);

            float v = r.value (g);
            cell.locked = false;
            // Only sound pages look for locks. The count is limited to the array's size before the
            // walk, and the first lock on this parameter wins.
            if (const auto* held = soundPage ? r.held() : nullptr)
                for (int n = 0; n < juce::jlimit (0, kMaxLocks, held->lockCount); ++n)
                    if (held->locks[(size_t) n].param == p)
                    {
                        v = held->locks[(size_t) n].value;
                        cell.locked = true;
                        break;
                    }
            // The text comes from the parameter's own formatting whether v is the knob's value or
            // a lock, so both read alike.
            cell.value = r.valueText (g, v, kCellValueChars);
        }

        juce::String holdOf (DeskReading const& r)
        {
            if (const auto* held = r.held())
                return stepWord (r.heldStep) + " HELD  " + juce::String (held->lockCount) + " LOCKS  "
                       + juce::String (held->cableLockCount) + " CABLE";
            return r.holdLit ? "HOLD: CLICK A STEP" : "ALT-CLICK A STEP TO HOLD IT";
        }

        juce::String transportOf (DeskReading const& r)
        {
            const int line = r.shownLine();
            const int s = r.view.step[line];
            if (s < 0)
                return "STOPPED";
            // Steps count from 0 inside and from 1 on the screen: s = 4 in a line of 16 gives
            // "PLAY 05/16". Only the step is padded.
            return "PLAY " + juce::String (s + 1).paddedLeft ('0', 2) + "/" + juce::String (r.pattern.lines[(size_t) line].length);
        }
    }

    juce::String trigFieldText (Step const& s, int field)
    {
        // Lengths below 1 get two decimals, others one: 0.75 and 1.5. Micro timing is shown in
        // 24ths with its sign, so 0.25 gives "+6/24" and 0 gives "0/24". A retrig count of 0 or 1
        // is OFF, and a rate outside the name table gives an empty text.
        switch (field)
        {
            case 0: return noteName (s.note);
            case 1: return juce::String (nearest (s.velocity * 100.0f));
            case 2: return juce::String (s.length, s.length < 1.0f ? 2 : 1);
            case 3: return juce::String (s.micro > 0.0f ? "+" : "") + juce::String (nearest (s.micro * 24.0f)) + "/24";
            case 4: return s.retrigCount <= 1 ? juce::String ("OFF") : juce::String (s.retrigCount) + "x";
            case 5: return s.retrigRate >= 0 && s.retrigRate < (int) std::size (kRetrigRateNames) ? juce::String (kRetrigRateNames[s.retrigRate]) : juce::String();
            case 6: return conditionName (s.condition);
            case 7: return juce::String (nearest (s.probability * 100.0f)) + "%";
            default: return {};
        }
    }

    void fillScreen (DeskView::Screen& screen, DeskReading const& r)
    {
        // The limit protects the table lookup. The helpers take r.page as it is, but compare with
        // <= and <, so a page below 0 reads as TRIG and one above 7 as FX there too.
        const int page = juce::jlimit (kTrigPage, kFxPage, r.page);
        screen.title = kPageNames[(size_t) page];
        screen.tint = pageTint (page, r.section);
        screen.subtitle = subtitleOf (r);
        screen.info = infoOf (r);
        for (int i = 0; i < (int) screen.cells.size(); ++i)
            fillCell (screen.cells[(size_t) i], r, i);
        screen.hold = holdOf (r);
        // Set only to true, so a caller that reuses a Screen has to clear it first.
        if (r.held() != nullptr)
            screen.held = true;
        screen.transport = transportOf (r);
    }
}
