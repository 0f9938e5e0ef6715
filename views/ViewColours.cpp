/*
 * Builds one colour table per skin on the first call and afterwards only picks the one for the
 * current skin, so the returned reference stays valid for the whole run.
 */
#include "views/ViewColours.h"

#include "editor/style/Legible.h"
#include "editor/style/Skin.h"

namespace vorn::tembra::ui
{
    ViewColours const& viewColours()
    {
        static const auto make = [] (vorn::tembra::Skin skin)
        {
            const auto& p = vorn::tembra::getPalette (skin);
            ViewColours k { { p.background, p.panel, p.edge, p.well, p.raised, p.muted, p.groove, p.textDim, p.text, p.accent, p.accent2, p.accent3 }, {} };
            k.dim = vorn::legible::reach (k.c[7], k.c[1], 5.0f);
            return k;
        };
        static const ViewColours vornColours = make (vorn::tembra::Skin::vorn), nocheColours = make (vorn::tembra::Skin::noche);
        // A skin other than noche gets the vorn table.
        return vorn::tembra::currentSkin() == vorn::tembra::Skin::noche ? nocheColours : vornColours;
    }
}
