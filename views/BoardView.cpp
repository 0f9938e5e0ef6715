/*
 * Turns mouse positions on the board into callbacks, and into hint text for the part under the
 * pointer. A press looks for a cord first through cordAt and then for a fixed part through
 * hitTest; hints ask in the same order. A press on a jack starts a new cord, and a plain press on
 * a cord becomes either a click or an amount drag. The members dragging, pressedCord and
 * amountDragging carry that choice from mouseDown through mouseDrag to mouseUp. Patterns and cords
 * are only read through the getters, and changes go out through the on... callbacks, which may be
 * left unset.
 */
#include "views/BoardView.h"

#include "model/MusicTables.h"
#include "model/ParamTable.h"

namespace vorn::tembra::ui
{
    namespace
    {
        using board::rowTop;

        constexpr float kCordReach = 7.0f;  // a cord is found this near its curve
        constexpr float kCordEndGap = 8.0f; // and never this near its jack or inlet
        constexpr int kClickSlop = 3;       // a cord press moved less than this is a click
        constexpr float kJackRadius = 9.0f;

        // Half-open range: lo counts and hi does not, so two areas that share an edge cannot both
        // claim a point.
        bool in (float v, float lo, float hi) noexcept { return v >= lo && v < hi; }

        bool nearJack (juce::Point<float> p, float x, float y) noexcept
        {
            return p.getDistanceFrom ({ x, y }) < kJackRadius;
        }

        // The jack's source names without "ESCUCHA ", joined by ", ".
        juce::String jackWords (int source)
        {
            juce::StringArray words;
            for (int s : board::jackSources (source))
                words.add (vorn::tembra::sourceName (s).replace ("ESCUCHA ", ""));
            return words.joinIntoString (", ");
        }

        // Indexed by the box number from hitTest, counted from the left, so the order must follow
        // the boxes and the five entries must match the clamp in hintAt.
        const char* const kBoxHints[] = {
            "LARGA DISTANCIA  |  CLICK: ON THE DESK (FX)",
            "LARGA DISTANCIA  |  CLICK: ON THE DESK (FX)",
            "ESCUCHA  |  THE SIDE CHAIN, HEARD: DRAG FROM ITS JACK: ITS ENVELOPE, HITS, PITCH OR THE AUDIO INTO ANY LINE",
            "DIRECTORIO  |  THE SCALE: A CORD INTO PITCH LANDS ON IT (STEPS AND KEYS PLAY AS WRITTEN); FOLLOW: THE KEY ESCUCHA HEARS",
            "CRUCE  |  THE OPERATOR AT NIGHT: AT EVERY CROSSING THE CORDS WANDER, HOP TO A NEIGHBOURING INPUT, ARE PULLED OR PLUGGED. THE PATCH STAYS; ANCLA HOLDS A CORD",
        };

        // Indexed by the element's distance from board::kEscucha; dropHint caps that at 2, so
        // further elements share the last entry.
        const char* const kRefusedHints[] = { "ESCUCHA (IT HEARS THE SIDE CHAIN)", "DIRECTORIO (IT IS THE SCALE)",
                                              "CRUCE (IT MOVES THE CORDS)" };
    }

    BoardView::~BoardView() = default;

    // Tests run from small parts to large ones: the jack and power key lie inside the slot
    // rectangle and would never be found if the slot were tested first. The gaps between parts
    // give a default Hit.
    BoardView::Hit BoardView::hitTest (juce::Point<float> p) noexcept
    {
        const float x = p.x, y = p.y;
        for (int i = 0; i < 8; ++i)
        {
            const float t = (float) rowTop (i);
            if (in (x, 7, 29) && in (y, t + 6, t + 28))
                return { HitKind::operatorKey, i, -1 };
            if (in (x, 30, 60) && in (y, t, t + 34))
                return { HitKind::lineName, i, -1 };
            for (int s = 0; s < board::kSlots; ++s)
            {
                // Slots repeat every 100 and are 94 wide: slot 2 covers x from 264 up to 358, and
                // the 6 after it belong to no slot.
                const float sx = (float) (100 * s);
                if (! (in (x, 64 + sx, 158 + sx) && in (y, t, t + 34)))
                    continue;
                // The jack's circle reaches 3 below the slot, but the rectangle test above has
                // already cut that part off.
                if (nearJack (p, 145 + sx, t + 28))
                    return { HitKind::jack, i, s };
                // Only the first five slots have a power key; in later ones the same corner counts
                // as the slot itself.
                if (s < 5 && in (x, 143 + sx, 156 + sx) && in (y, t + 2, t + 15))
                    return { HitKind::power, i, s };
                return { HitKind::slot, i, s };
            }
            // The index returned is the lamp's place on the visible page; callers add 16 for each
            // page to get the step.
            for (int j = 0; j < board::kLamps; ++j)
            {
                const float lx = (float) (board::lampX (j) - 3);
                if (in (x, lx, lx + 20) && in (y, t + 7, t + 27))
                    return { HitKind::lamp, i, j };
            }
            if (in (x, 1012, 1050) && in (y, t + 7, t + 27))
                return { HitKind::lengthBox, i, -1 };
        }

        if (in (y, 404, 438))
            for (int b = 0; b < board::kBoxes; ++b)
            {
                const float bx = (float) (140 * b);
                if (! in (x, 64 + bx, 196 + bx))
                    continue;
                if (b == 2 && nearJack (p, 463, 432))
                    return { HitKind::jack, 0, board::kEscucha };
                if (in (x, 181 + bx, 194 + bx) && in (y, 406, 419))
                    return { HitKind::boxPower, -1, b };
                return { HitKind::box, -1, b };
            }
        return {};
    }

    // Gives the amount in force for a cord now: its own, unless the held step on its target line
    // holds a lock for it. Locks count only while cableLit() is true and the target line is the
    // selected one. An unknown cord gives 0. The optional flag is cleared first, so it is valid on
    // every return.
    float BoardView::patchAmount (int cord, bool* locked) const
    {
        if (locked != nullptr)
            *locked = false;
        if (! getCords)
            return 0.0f;
        const auto& cords = getCords();
        if (cord < 0 || cord >= juce::jmin (cords.count, vorn::tembra::kMaxCords))
            return 0.0f;

        const auto& c = cords.cords[(size_t) cord];
        const int held = heldStep();
        if (getPattern && cableLit() && held >= 0 && held < vorn::tembra::kStepsPerLine && c.toLine == line()
            && c.toLine >= 0 && c.toLine < 8)
        {
            const auto& step = getPattern().lines[(size_t) c.toLine].steps[(size_t) held];
            // The clamp keeps a bad count from reading past the lock limit. If a cord is locked
            // twice, the first entry wins.
            for (int n = 0; n < juce::jlimit (0, vorn::tembra::kMaxCableLocks, step.cableLockCount); ++n)
                if (step.cableLocks[(size_t) n].cord == cord)
                {
                    if (locked != nullptr)
                        *locked = true;
                    return step.cableLocks[(size_t) n].amount;
                }
        }
        return c.amount;
    }

    // Finds the cord whose curve passes nearest to p, or -1. A result of 0 or more also means that
    // getCords is set, which hintAt relies on.
    int BoardView::cordAt (juce::Point<float> p) const
    {
        if (! getCords)
            return -1;
        const auto& cords = getCords();
        // Starting at the reach makes one comparison do both jobs. With cords 5 and 3 away, the
        // first lowers best to 5 and the second replaces it; one at 7 is never taken. On a tie the
        // earlier cord stays.
        float best = kCordReach;
        int found = -1;
        for (int i = 0; i < juce::jlimit (0, vorn::tembra::kMaxCords, cords.count); ++i)
        {
            const auto& c = cords.cords[(size_t) i];
            const auto s = board::jackPoint (c.fromSource, c.fromLine);
            const auto t = board::inletPoint (c.toDest, c.toLine);
            // The curve is built from the amount in force, so a lock on the held step counts here
            // too.
            const auto path = board::cordCurve (s, t, patchAmount (i), 0.0f);
            juce::Point<float> nearest;
            path.getNearestPoint (p, nearest);
            const float d = nearest.getDistanceFrom (p);
            // Points near either end are left out so that a press there goes on to hitTest, since
            // mouseDown tries cords first.
            if (d < best && nearest.getDistanceFrom (s) > kCordEndGap && nearest.getDistanceFrom (t) > kCordEndGap)
            {
                best = d;
                found = i;
            }
        }
        return found;
    }

    // Names the getters the board cannot do without; unsetMembers puts these first and adds the
    // rest.
    juce::StringArray BoardView::unsetRequiredMembers() const
    {
        juce::StringArray names;
        if (! getPattern)
            names.add ("getPattern");
        if (! getCords)
            names.add ("getCords");
        if (! getValue)
            names.add ("getValue");
        if (! getValueAt)
            names.add ("getValueAt");
        return names;
    }

    juce::StringArray BoardView::unsetMembers() const
    {
        auto names = unsetRequiredMembers();
        // A callback added to the class must be listed here too, or its absence goes unreported.
        const std::pair<bool, const char*> others[] = {
            { (bool) getOutText, "getOutText" },
            { (bool) getEscuchaText, "getEscuchaText" },
            { (bool) getView, "getView" },
            { (bool) getLine, "getLine" },
            { (bool) getDeskSection, "getDeskSection" },
            { (bool) getStepPage, "getStepPage" },
            { (bool) getHeldStep, "getHeldStep" },
            { (bool) onSelect, "onSelect" },
            { (bool) onTogglePower, "onTogglePower" },
            { (bool) onSlotMenu, "onSlotMenu" },
            { (bool) onMuteLine, "onMuteLine" },
            { (bool) onStepClick, "onStepClick" },
            { (bool) onStepMenu, "onStepMenu" },
            { (bool) onLengthMenu, "onLengthMenu" },
            { (bool) onConnect, "onConnect" },
            { (bool) onCordMenu, "onCordMenu" },
            { (bool) onCordClick, "onCordClick" },
            { (bool) onBeginStroke, "onBeginStroke" },
            { (bool) onCordAmount, "onCordAmount" },
            { (bool) onCordAmountDone, "onCordAmountDone" },
            { (bool) onHint, "onHint" },
            { (bool) getCableLit, "getCableLit" },
        };
        for (const auto& [set, name] : others)
            if (! set)
                names.add (name);
        return names;
    }

    void BoardView::mouseDown (juce::MouseEvent const& e)
    {
        const auto p = e.position;
        const auto q = e.getPosition();
        const bool popup = e.mods.isPopupMenu();
        amountDragging = false;
        pressPoint = p;

        // A cord lying over a slot or lamp takes the press. A popup press opens the menu without
        // setting pressedCord, so no amount drag starts from it.
        if (const int c = cordAt (p); c >= 0)
        {
            if (popup)
            {
                if (onCordMenu)
                    onCordMenu (c, q);
            }
            else
            {
                pressedCord = c;
                // The starting amount is kept for the whole drag and includes a lock on the held
                // step.
                pressAmount = patchAmount (c);
            }
            return;
        }

        const auto hit = hitTest (p);
        switch (hit.kind)
        {
            case HitKind::operatorKey:
                if (onMuteLine)
                    onMuteLine (hit.line);
                break;
            case HitKind::lineName:
                // Changes the line and keeps the desk section; a press on a box does the reverse.
                if (onSelect)
                    onSelect (hit.line, deskSection());
                break;
            case HitKind::slot:
                if (popup && onSlotMenu)
                    onSlotMenu (hit.line, hit.index, q);
                else if (onSelect)
                    onSelect (hit.line, hit.index);
                break;
            case HitKind::power:
                if (onTogglePower)
                    onTogglePower (hit.line, hit.index);
                break;
            case HitKind::jack:
                // Nothing is reported yet: the source is remembered and the cord is requested on
                // release. The side-chain jack starts from its envelope source.
                dragging = true;
                dragLine = hit.line;
                dragSource = hit.index == board::kEscucha ? vorn::tembra::kSrcEscuchaEnvelope : board::sourceOfSlot (hit.index);
                dragPoint = p;
                break;
            case HitKind::lamp:
            {
                // Steps count from 0 over all pages: lamp 3 on page 1 is step 19, which hintAt
                // shows as 20.
                const int step = hit.index + 16 * stepPage();
                if (popup)
                {
                    // Nested so that a popup press without a menu handler does nothing, rather
                    // than acting as a step click.
                    if (onStepMenu)
                        onStepMenu (hit.line, step, q);
                }
                else if (onStepClick)
                    onStepClick (hit.line, step, e.mods);
                break;
            }
            case HitKind::lengthBox:
                if (onLengthMenu)
                    onLengthMenu (hit.line, q);
                break;
            case HitKind::box:
                if (onSelect)
                    onSelect (line(), board::kFirstSection + hit.index);
                break;
            case HitKind::boxPower:
                // Line -1 tells the handler that the section belongs to no line.
                if (onTogglePower)
                    onTogglePower (-1, board::kFirstSection + hit.index);
                break;
            case HitKind::none:
                break;
        }
        repaint();
    }

    // The echo and space tests must come before the range test, which refuses everything from
    // board::kEscucha up.
    juce::String BoardView::dropHint (board::Target t)
    {
        if (t.element < 0)
            return "LET GO OVER A SLOT, ECHO OR SPACE";
        if (t.element == board::kEcho)
            return "INTO AN ECHO SEND";
        if (t.element == board::kSpace)
            return "INTO A SPACE SEND";
        if (t.element >= board::kEscucha)
            return juce::String ("NOTHING PLUGS INTO ") + kRefusedHints[juce::jmin (2, t.element - board::kEscucha)];
        return "INTO LINE " + juce::String (t.line + 1) + " " + vorn::tembra::moduleName (t.element);
    }

    void BoardView::mouseDrag (juce::MouseEvent const& e)
    {
        const auto p = e.position;
        if (dragging)
        {
            dragPoint = p;
            dropTarget = board::dropTarget (p);
            if (onHint)
                onHint (dropHint (dropTarget));
            repaint();
            return;
        }

        if (pressedCord < 0)
            return;

        if (! amountDragging)
        {
            // The distance is rounded before the test: 2.4 becomes 2 and is still a click, 2.6
            // becomes 3 and starts a drag. Once started, moving back does not make it a click
            // again.
            if (board::roundHalfEven (pressPoint.getDistanceFrom (p)) < kClickSlop)
                return;
            amountDragging = true;
            // Sent once per drag, before the first onCordAmount; onCordAmountDone closes the
            // stroke on release.
            if (onBeginStroke)
                onBeginStroke();
        }
        // Worked out from the press each time, not from the last move, so rounding cannot build
        // up. Only vertical movement counts.
        if (onCordAmount)
            onCordAmount (pressedCord, board::dragAmount (pressAmount, pressPoint.y, p.y));
        repaint();
    }

    void BoardView::mouseUp (juce::MouseEvent const& e)
    {
        if (dragging)
        {
            dragging = false;
            // The target is taken afresh from the release point, and the stored one is cleared
            // before the callback runs. A negative element means no target.
            const auto target = board::dropTarget (e.position);
            dropTarget = {};
            if (target.element >= 0 && onConnect)
                onConnect (dragLine, dragSource, target.line, target.element, e.getPosition());
            else if (onHint)
                onHint ("NO CORD: LET GO OVER A SLOT (ANYWHERE ON ITS LINE), ECHO OR SPACE");
            repaint();
            return;
        }

        if (pressedCord >= 0)
        {
            const int c = pressedCord;
            // Cleared before the callbacks, so they run with no press pending. A release then
            // reports either a finished drag or a click, never both.
            pressedCord = -1;
            if (amountDragging)
            {
                if (onCordAmountDone)
                    onCordAmountDone (c);
            }
            else if (onCordClick)
                onCordClick (c);
            repaint();
        }
    }

    // Describes what a press at p would act on. Parts without a hint give an empty string, which
    // mouseMove passes on as well.
    juce::String BoardView::hintAt (juce::Point<float> p) const
    {
        if (const int c = cordAt (p); c >= 0)
        {
            const auto& cord = getCords().cords[(size_t) c];
            // Lines are shown from 1 and the amount as a rounded percentage, so 0.25 reads 25. A
            // lock on the held step shows its own amount.
            auto text = "CORD  " + juce::String (cord.fromLine + 1) + " " + vorn::tembra::sourceName (cord.fromSource) + "  >  "
                        + juce::String (cord.toLine + 1) + " " + vorn::tembra::moduleName (vorn::tembra::destModule (cord.toDest)) + " "
                        + vorn::tembra::destName (cord.toDest) + "  " + juce::String (board::roundHalfEven (100.0 * patchAmount (c)))
                        + "  |  DRAG ITS MIDDLE: AMOUNT  |  RIGHT-CLICK: PULL IT OUT";
            if (getHeldStep && getHeldStep() >= 0 && cableLit())
                text << "  |  CLICK: CABLE LOCK ON THE HELD STEP";
            return text;
        }

        const auto hit = hitTest (p);
        const juce::String lineWord = "LINE " + juce::String (hit.line + 1);
        switch (hit.kind)
        {
            case HitKind::operatorKey: return lineWord + "  |  THE OPERATOR'S KEY: MUTE (EVERY SETTING STAYS)";
            case HitKind::slot: return lineWord + "  " + vorn::tembra::moduleName (hit.index) + "  |  CLICK: ON THE DESK";
            case HitKind::power: return vorn::tembra::moduleName (hit.index) + " ON / OFF  (OFF KEEPS EVERY SETTING)";
            case HitKind::jack:
            {
                const bool escucha = hit.index == board::kEscucha;
                const auto name = escucha ? juce::String ("ESCUCHA") : vorn::tembra::moduleName (hit.index);
                const int source = escucha ? vorn::tembra::kSrcEscuchaEnvelope : board::sourceOfSlot (hit.index);
                return name + " OUT (" + jackWords (source) + ")  |  DRAG ONTO A SLOT, ECHO OR SPACE: A CORD";
            }
            case HitKind::lamp:
                return "STEP " + juce::String (hit.index + 16 * stepPage() + 1)
                       + "  |  CLICK: TRIG  |  SHIFT: LOCK TRIG  |  ALT: HOLD IT (LOCKS)  |  RIGHT-CLICK: THE STEP";
            case HitKind::lengthBox: return lineWord + "  LENGTH AND SPEED";
            case HitKind::box: return kBoxHints[juce::jlimit (0, 4, (int) hit.index)];
            case HitKind::none:
            case HitKind::lineName:
            case HitKind::boxPower: break;
        }
        return {};
    }

    void BoardView::mouseMove (juce::MouseEvent const& e)
    {
        const int c = cordAt (e.position);
        // Repaints only when the hovered cord changes, while the hint is sent on every move.
        if (c != hoverCord)
        {
            hoverCord = c;
            repaint();
        }
        if (onHint)
            onHint (hintAt (e.position));
    }
}
