#pragma once

#include "engine/View.h"
#include "model/Pattern.h"
#include "views/BoardGeometry.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>

namespace vorn::tembra::ui
{
    // The BOARD switchboard: eight line rows with their module slots, jacks, on/off dots and step
    // lamps, the five shared boxes, and every cord as a sagging curve from an out jack to an inlet.
    // It holds no reference to the processor or the editor: it reads what it paints and sends what
    // the pointer does through the function members below, which its owner fills. A getter left
    // empty stands for its default (line 0, element 0, page 0, no held step, an empty text, CABLE
    // lit); an action left empty is skipped. getPattern, getCords, getValue and getValueAt are
    // required: without them the board paints its bare panel and finds no cord.
    class BoardView : public juce::Component
    {
    public:
        ~BoardView() override;
        void mouseMove (juce::MouseEvent const& e) override;
        void mouseDown (juce::MouseEvent const& e) override;
        void mouseDrag (juce::MouseEvent const& e) override;
        void mouseUp (juce::MouseEvent const& e) override;
        void paint (juce::Graphics& g) override;

        // What lies under a point of the fixed geometry.
        enum class HitKind : std::int32_t
        {
            none = 0,
            operatorKey,
            lineName,
            slot,
            power,
            jack,
            lamp,
            lengthBox,
            box,
            boxPower
        };

        struct Hit
        {
            HitKind kind = HitKind::none;
            std::int32_t line = -1;
            std::int32_t index = -1;
            bool operator== (Hit const& o) const noexcept { return kind == o.kind && line == o.line && index == o.index; }
        };

        // Reads nothing but the fixed geometry.
        static Hit hitTest (juce::Point<float> p) noexcept;
        // The cord whose curve passes within 7 px of p (the nearer, the lower index on a tie),
        // ignoring the 8 px next to its two ends; -1 for none. A cord is found along the curve
        // drawn for its own patch, with the held step's cable-lock amount while CABLE is lit.
        int cordAt (juce::Point<float> p) const;

        // The amount the board draws for a cord's patch: the held step's cable lock on it while
        // CABLE is lit and the cord goes into the selected line, else its stored amount. Sets
        // locked when the cable lock counts.
        float patchAmount (int cord, bool* locked = nullptr) const;

        // The names of the members still empty, the required ones first; the owner checks them
        // when it wires the board.
        juce::StringArray unsetMembers() const;
        juce::StringArray unsetRequiredMembers() const;

        // The callbacks, in order -------------------------------------------------------------
        std::function<vorn::tembra::Pattern const&()> getPattern;
        std::function<vorn::tembra::Cords const&()> getCords;
        std::function<float (int line, int k)> getValue;
        std::function<float (int index)> getValueAt;
        std::function<juce::String (int line)> getOutText;
        std::function<juce::String()> getEscuchaText;
        std::function<void (vorn::tembra::View&)> getView;
        std::function<int()> getLine;
        std::function<int()> getDeskSection;
        std::function<int()> getStepPage;
        std::function<int()> getHeldStep;
        std::function<void (int line, int element)> onSelect;
        std::function<void (int line, int element)> onTogglePower;
        std::function<void (int line, int slot, juce::Point<int> point)> onSlotMenu;
        std::function<void (int line)> onMuteLine;
        std::function<void (int line, int step, juce::ModifierKeys mods)> onStepClick;
        std::function<void (int line, int step, juce::Point<int> point)> onStepMenu;
        std::function<void (int line, juce::Point<int> point)> onLengthMenu;
        std::function<void (int fromLine, int source, int toLine, int element, juce::Point<int> point)> onConnect;
        std::function<void (int cord, juce::Point<int> point)> onCordMenu;
        std::function<void (int cord)> onCordClick;
        std::function<void()> onBeginStroke;
        std::function<void (int cord, float amount)> onCordAmount;
        std::function<void (int cord)> onCordAmountDone;
        std::function<void (juce::String const&)> onHint;
        // Whether CABLE is lit: a held step's cable locks are drawn, hinted and found only then.
        std::function<bool()> getCableLit;

        // Press and drag state ---------------------------------------------------------------
        board::Target dropTarget;
        bool dragging = false;
        std::int32_t dragLine = -1;
        std::int32_t dragSource = -1;
        juce::Point<float> dragPoint;
        std::int32_t pressedCord = -1;
        float pressAmount = 0.0f;
        bool amountDragging = false;
        std::int32_t hoverCord = -1;
        vorn::tembra::View view {};
        double phase = 0.0;

        // The hover hint of a point, as mouseMove sends it.
        juce::String hintAt (juce::Point<float> p) const;
        // The hint of a jack drag's target.
        static juce::String dropHint (board::Target t);

    private:
        int line() const { return getLine ? getLine() : 0; }
        int deskSection() const { return getDeskSection ? getDeskSection() : 0; }
        int stepPage() const { return getStepPage ? getStepPage() : 0; }
        int heldStep() const { return getHeldStep ? getHeldStep() : -1; }
        bool cableLit() const { return getCableLit ? getCableLit() : true; }
        bool canPaint() const { return getPattern && getCords && getValue && getValueAt; }

        void paintRow (juce::Graphics& g, int i, int selectedLine, int element, int page, int held) const;
        void paintBoxes (juce::Graphics& g, int element) const;
        void paintCords (juce::Graphics& g) const;
        void paintDrag (juce::Graphics& g) const;

        juce::Point<float> pressPoint;
    };
}
