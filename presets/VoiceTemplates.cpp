/*
 * Writes constant voice settings into the line it is given, with no random draws, so two calls on
 * equal lines give equal results. Apart from the line, the shape passed to toneVoice is the only
 * value a caller chooses. A template does not reset the line first: toneVoice on a line that held
 * bassVoice would keep its gate::vca mode and its glide, because it writes neither. Callers add
 * steps, notes and further cords themselves, as operador does.
 */
#include "presets/VoiceTemplates.h"

namespace vorn::tembra::factory
{
    // The filter is switched off, which is why this is the one template that writes no filter type
    // or cutoff. The Llamada envelope is set up for the pitch cord at the end: its attack, decay
    // and curve shape the pitch movement of each hit.
    void kickVoice (Build& b, int line)
    {
        b.set (line, kLineLevel, 0.85f);
        b.set (line, kLineSendB, 0.02f);
        b.set (line, kTimModel, timbre::doblado);
        b.set (line, kTimColor, 0.04f);
        b.set (line, kTimShape, 0.5f);
        b.set (line, kTimLevel, 1.0f);
        b.set (line, kBocOn, 0.0f);
        b.set (line, kColMode, gate::lpg);
        b.set (line, kColDecay, 420.0f);
        b.set (line, kColResponse, 0.2f);
        b.set (line, kColTone, 0.45f);
        b.set (line, kColVelocity, 0.6f);
        b.set (line, kLlaAttack, 0.5f);
        b.set (line, kLlaDecay, 70.0f);
        b.set (line, kLlaCurve, 0.3f);
        b.set (line, kLlaVelocity, 0.0f);
        // Plugged at 1.0, the top of the -1 to 1 range that addCord clamps to. operador finds this
        // cord by its kDstPitch end and anchors it, so another destination here would leave it
        // unanchored there.
        b.cord (line, kSrcLlamadaEnv, line, kDstPitch, 1.0f);
    }

    // shape goes into the line as given, with no clamp here; operador passes a draw from 0 to just
    // under 1.
    void toneVoice (Build& b, int line, float shape)
    {
        b.set (line, kLineLevel, 0.78f);
        b.set (line, kLineSendA, 0.15f);
        b.set (line, kLineSendB, 0.1f);
        b.set (line, kTimModel, timbre::golpe);
        b.set (line, kTimColor, 0.25f);
        b.set (line, kTimShape, shape);
        b.set (line, kBocType, filter::lp12);
        b.set (line, kBocCutoff, 2400.0f);
        b.set (line, kBocRes, 0.35f);
        b.set (line, kBocKeytrack, 0.6f);
        b.set (line, kBocEnv, 0.4f);
        b.set (line, kColDecay, 170.0f);
        b.set (line, kColTone, 0.65f);
        b.set (line, kColVelocity, 0.7f);
    }

    void hatVoice (Build& b, int line)
    {
        b.set (line, kLineLevel, 0.5f);
        b.set (line, kLinePan, 0.2f);
        b.set (line, kLineSendB, 0.08f);
        b.set (line, kTimModel, timbre::banda);
        b.set (line, kTimColor, 0.08f);
        b.set (line, kTimShape, 0.0f);
        b.set (line, kBocType, filter::hp);
        b.set (line, kBocCutoff, 6500.0f);
        b.set (line, kBocRes, 0.15f);
        // With key tracking and envelope amount both at zero, neither the note nor the envelope
        // shifts the highpass cutoff from 6500.
        b.set (line, kBocKeytrack, 0.0f);
        b.set (line, kBocEnv, 0.0f);
        b.set (line, kColDecay, 55.0f);
        b.set (line, kColTone, 1.0f);
        b.set (line, kColVelocity, 0.8f);
    }

    void bassVoice (Build& b, int line)
    {
        b.set (line, kLineLevel, 0.8f);
        b.set (line, kLineSendB, 0.04f);
        // No other template writes glide, so a voice laid over this line later inherits the 35
        // unless its caller resets it.
        b.set (line, kLineGlide, 35.0f);
        b.set (line, kTimModel, timbre::par);
        b.set (line, kTimColor, 0.3f);
        b.set (line, kTimShape, 0.62f);
        b.set (line, kTimSub, 0.55f);
        b.set (line, kBocType, filter::lp24);
        b.set (line, kBocCutoff, 170.0f);
        b.set (line, kBocRes, 0.32f);
        b.set (line, kBocKeytrack, 0.3f);
        b.set (line, kBocEnv, 0.45f);
        // The VCA gate goes with the ADSR envelope set below, so level follows attack, decay,
        // sustain and release. kColDecay is not written here and stays what the line had.
        b.set (line, kColMode, gate::vca);
        b.set (line, kLlaMode, envelope::adsr);
        b.set (line, kLlaAttack, 3.0f);
        b.set (line, kLlaDecay, 420.0f);
        b.set (line, kLlaSustain, 0.55f);
        b.set (line, kLlaRelease, 160.0f);
    }

    // Shares its timbre model and filter type with bassVoice, but starts from a higher cutoff with
    // stronger resonance and envelope amount. operador adds a velocity cord into this cutoff, so
    // 520 is the base that its drawn velocities work from.
    void pluckVoice (Build& b, int line)
    {
        b.set (line, kLineLevel, 0.62f);
        b.set (line, kLineSendA, 0.35f);
        b.set (line, kLineSendB, 0.22f);
        b.set (line, kTimModel, timbre::par);
        b.set (line, kTimColor, 0.55f);
        b.set (line, kTimShape, 0.25f);
        b.set (line, kBocType, filter::lp24);
        b.set (line, kBocCutoff, 520.0f);
        b.set (line, kBocRes, 0.62f);
        b.set (line, kBocKeytrack, 0.4f);
        b.set (line, kBocEnv, 0.65f);
        b.set (line, kColDecay, 280.0f);
        b.set (line, kColTone, 0.85f);
        b.set (line, kLlaDecay, 200.0f);
    }

    // The same timbre model as toneVoice with ten times its gate decay, 1700 against 170.
    // Resonance and key tracking are not written, so the line's earlier values still count.
    void bellVoice (Build& b, int line)
    {
        b.set (line, kLineLevel, 0.5f);
        b.set (line, kLinePan, -0.25f);
        b.set (line, kLineSendA, 0.25f);
        b.set (line, kLineSendB, 0.4f);
        b.set (line, kTimModel, timbre::golpe);
        b.set (line, kTimColor, 0.72f);
        b.set (line, kTimShape, 1.0f);
        b.set (line, kBocType, filter::lp12);
        b.set (line, kBocCutoff, 5000.0f);
        b.set (line, kBocEnv, 0.0f);
        b.set (line, kColDecay, 1700.0f);
        b.set (line, kColResponse, 0.6f);
        b.set (line, kColTone, 0.9f);
    }

    // Like bellVoice, this leaves resonance and key tracking as the line had them.
    void stringVoice (Build& b, int line)
    {
        b.set (line, kLineLevel, 0.6f);
        b.set (line, kLinePan, 0.3f);
        b.set (line, kLineSendA, 0.3f);
        b.set (line, kLineSendB, 0.25f);
        b.set (line, kTimModel, timbre::cuerda);
        b.set (line, kTimColor, 0.62f);
        b.set (line, kTimShape, 0.35f);
        b.set (line, kBocType, filter::lp12);
        b.set (line, kBocCutoff, 3200.0f);
        b.set (line, kBocEnv, 0.1f);
        b.set (line, kColDecay, 1300.0f);
        b.set (line, kColTone, 0.8f);
    }

    void vocalPad (Build& b, int line)
    {
        b.set (line, kLineLevel, 0.55f);
        b.set (line, kLineSendA, 0.15f);
        b.set (line, kLineSendB, 0.5f);
        b.set (line, kTimModel, timbre::vocal);
        b.set (line, kTimColor, 0.3f);
        b.set (line, kTimShape, 0.35f);
        b.set (line, kTimSub, 0.2f);
        b.set (line, kBocType, filter::lp12);
        b.set (line, kBocCutoff, 2200.0f);
        b.set (line, kBocRes, 0.1f);
        b.set (line, kBocEnv, 0.0f);
        b.set (line, kColMode, gate::vca);
        b.set (line, kLlaMode, envelope::adsr);
        b.set (line, kLlaAttack, 900.0f);
        b.set (line, kLlaDecay, 2500.0f);
        b.set (line, kLlaSustain, 0.8f);
        b.set (line, kLlaRelease, 3000.0f);
        // This LFO drives more than the cord below: operador also takes it from the pad's line
        // into the bass cutoff, so a new wave or rate is heard on both lines.
        b.set (line, kEspWave, lfoWave::drift);
        b.set (line, kEspRate, 0.09f);
        b.cord (line, kSrcEsperaLfo, line, kDstColor, 0.35f);
    }

    void noiseVoice (Build& b, int line)
    {
        b.set (line, kLineLevel, 0.45f);
        b.set (line, kLinePan, -0.3f);
        b.set (line, kLineSendA, 0.3f);
        b.set (line, kLineSendB, 0.35f);
        b.set (line, kTimModel, timbre::banda);
        b.set (line, kTimColor, 0.55f);
        b.set (line, kTimShape, 0.5f);
        b.set (line, kBocType, filter::bp);
        b.set (line, kBocCutoff, 900.0f);
        b.set (line, kBocRes, 0.5f);
        b.set (line, kBocEnv, 0.2f);
        b.set (line, kColDecay, 700.0f);
        b.set (line, kColTone, 0.75f);
        b.set (line, kEspWave, lfoWave::random);
        // The LFO is synced to sixteenths here, and kEspRate is left untouched. The cord below
        // carries its random wave into the bandpass cutoff.
        b.set (line, kEspSync, lfoSync::sixteenth);
        b.cord (line, kSrcEsperaLfo, line, kDstCutoff, 0.4f);
    }
}
