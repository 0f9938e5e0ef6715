/*
 * Builds four banks, two of them around cords that let one line strike, filter or feed another. A
 * cord call names the source line and its signal, then the target line and control, then the
 * amount. foldVoice and pad receive the generator itself, so where those calls stand can matter to
 * the order of draws just as a nextInt does. Another bank stacks long held notes, and the
 * remaining one passes its work to a single builder.
 */
#include "presets/Bank.h"
#include "presets/BankRecipes.h"
#include "presets/RecipeTools.h"
#include "presets/VoiceBuilders.h"
#include "presets/VoiceTemplates.h"

// The switchboard banks: EL OPERADOR, PLIEGUES, EN ESPERA and CRUCE DE LÍNEAS.
namespace vorn::tembra::factory
{
    std::vector<Preset> operadorBank()
    {
        // operador does all the filling and receives the index plus one, while the other recipes
        // that use the index take it as it comes.
        return bank ("EL OPERADOR",
                     { "TURNO DE NOCHE", "CLAVIJAS", "LÍNEA CRUZADA", "TABLERO", "CRUCE DE CABLES",
                       "CONEXIÓN PERDIDA", "LA OPERADORA", "DESVÍO", "TRASNOCHE" },
                     14, [] (Build& b, juce::Random& r, int i)
                     { operador (b, r, i + 1); });
    }

    std::vector<Preset> plieguesBank()
    {
        return bank (
            "PLIEGUES",
            { "CUADRO CHICO", "ALMIDÓN", "PLIEGUE", "ESCUADRA", "TENDEDERO", "PINZAS", "DOBLEZ EXACTO",
              "ROPA BLANCA", "LA ESCUCHA", "ORDEN" },
            11,
            [] (Build& b, juce::Random& r, int i)
            {
                constexpr float scales[] = { scale::minor, scale::dorian, scale::phrygian,
                                             scale::pentatonicMinor };
                b.set (kDirOn, 1.0f);
                b.set (kDirScale, scales[r.nextInt (4)]);
                // Drawn apart from root below, so this value and the root of the written notes
                // need not agree.
                b.set (kDirRoot, (float) r.nextInt (12));
                b.set (kDirFollow, i % 3 == 0 ? 1.0f : 0.0f);
                b.set (kEscOn, 1.0f);
                b.set (kEscSense, 0.5f + 0.3f * r.nextFloat());
                const int root = r.nextInt (8);

                foldVoice (b, 0, r);
                const int hits = 4 + r.nextInt (4);
                const int rotation = r.nextInt (16);
                b.steps (0, euclid (hits, 16, rotation), root + 48);
                const int mode = r.nextInt (3);
                forEachTrig (b, 0, [&] (Step& s)
                             { s.note = root + 48 + degree (mode, r.nextInt (7)); });

                foldVoice (b, 1, r);
                b.set (1, kTimTune, -12.0f);
                b.set (1, kBocCutoff, 300.0f + 300.0f * r.nextFloat());
                const int lowRotation = r.nextInt (4);
                b.steps (1, euclid (3, 16, lowRotation), root + 36);
                const int lowMode = r.nextInt (3);
                forEachTrig (b, 1, [&] (Step& s)
                             { s.note = root + 36 + degree (lowMode, r.nextInt (5)); });

                toneVoice (b, 2, r.nextFloat());
                const int toneRotation = r.nextInt (16);
                b.steps (2, euclid (2, 16, toneRotation), root + 60);

                b.cord (0, kSrcEscuchaHit, 2, kDstStrike, 1.0f);
                b.cord (0, kSrcEscuchaEnvelope, 1, kDstCutoff, 0.4f);
                if (i % 2 == 0)
                    b.cord (0, kSrcEscuchaPitch, 0, kDstPitch, 1.0f);

                for (int s = 0; s < kStepsPerLine; ++s)
                {
                    if (! b.step (0, s).trig)
                        continue;
                    // About 6 trigs in 10 lock the color to a number of twelfths from 1 to 10;
                    // when nextInt returns 5 the value is 0.5. Only steps that pass make the
                    // second draw.
                    if (r.nextFloat() < 0.6f)
                        b.lock (0, s, kTimColor, (float) (1 + r.nextInt (10)) / 12.0f);
                }

                // The kick never meets a kDirFollow of 1, which needs an index divisible by 3.
                if (i % 3 == 1)
                {
                    kickVoice (b, 3);
                    b.steps (3, "x...x...x...x...", root + 24);
                }
                else
                {
                    b.off (3);
                }
                for (int line = 4; line < kNumLines; ++line)
                    b.off (line);

                b.set (kEchoTime, (float) (3 + r.nextInt (4)));
                b.set (kSpaceType, spaceType::plate);
            });
    }

    std::vector<Preset> esperaBank()
    {
        return bank ("EN ESPERA",
                     { "MÚSICA DE ESPERA", "NO CUELGUE", "CORO LEJANO", "NIEBLA", "VAHO", "MAREA LENTA",
                       "AURORA", "LA LÍNEA RESPIRA", "SALA VACÍA" },
                     8,
                     [] (Build& b, juce::Random& r, int)
                     {
                         // Measured from the first, the notes lie 0, 7, 3 and 22 semitones up.
                         // count is 3 or 4, so the table covers each pad, and the 62 is used only
                         // when there are four.
                         constexpr int offsets[] = { 40, 47, 43, 62 };
                         const int root = r.nextInt (8);
                         const int count = 3 + r.nextInt (2);

                         for (int line = 0; line < count; ++line)
                         {
                             pad (b, line, r);
                             const int length = 32 + 32 * r.nextInt (2);
                             holdNote (b, line, root + offsets[line], length);
                         }

                         // A 64-step line may split its note into two halves, the second a step
                         // below or a semitone above.
                         for (int line = 0; line < count; ++line)
                         {
                             // The length is tested first, so a 32-step line makes no draw.
                             // Keeping this loop separate means all pads and lengths are settled
                             // before the first split is drawn.
                             if (b.line (line).length != 64 || ! r.nextBool())
                                 continue;
                             Step& first = b.step (line, 0);
                             Step& second = b.step (line, 32);
                             // holdNote gave this note all 64 steps; cut to 32 it ends where the
                             // second one begins.
                             first.length = 32.0f;
                             second.trig = true;
                             second.note = r.nextBool() ? first.note - 2 : first.note + 1;
                             second.length = 32.0f;
                         }

                         for (int line = count; line < kNumLines; ++line)
                             b.off (line);

                         b.set (kSpaceType, (float) (4 + r.nextInt (2)));
                         b.set (kSpaceDecay, 8.0f + 3.0f * r.nextFloat());
                         b.set (kSpaceSize, 0.9f);
                     });
    }

    std::vector<Preset> cruceBank()
    {
        return bank ("CRUCE DE LÍNEAS",
                     { "LÍNEA COMPARTIDA", "CONFERENCIA", "TRES EN LÍNEA", "UNO LLAMA A OTRO", "CADENA",
                       "ECO DE VECINO", "PUENTE", "CONMUTADOR", "LA CENTRAL" },
                     10,
                     [] (Build& b, juce::Random& r, int i)
                     {
                         // Keeps four lines in tune: kick and bass on 30 + n, the pad 12 and the
                         // pluck's base 24 semitones higher.
                         const int n = r.nextInt (6);

                         kickVoice (b, 0);
                         b.steps (0, "x...x...x...x...", 30 + n);

                         toneVoice (b, 1, r.nextFloat());
                         const int toneRotation = r.nextInt (16);
                         b.steps (1, euclid (3, 16, toneRotation), 64);
                         // Gives the tone line strikes from the kick's gate on top of its own
                         // three hits.
                         b.cord (0, kSrcGate, 1, kDstStrike, 0.8f);

                         pluckVoice (b, 2);
                         const int pluckRotation = r.nextInt (16);
                         b.steps (2, euclid (5, 16, pluckRotation), 54 + n);
                         const int mode = r.nextInt (3);
                         forEachTrig (b, 2,
                                      [&] (Step& s)
                                      { s.note = 54 + n + degree (mode, r.nextInt (5)); });

                         pad (b, 3, r);
                         holdNote (b, 3, 42 + n, 64);
                         const float amount = 0.3f + 0.3f * r.nextFloat();
                         // The pad doubles as a modulator: its LFO moves the pluck's cutoff by 0.3
                         // to just under 0.6.
                         b.cord (3, kSrcEsperaLfo, 2, kDstCutoff, amount);

                         bassVoice (b, 4);
                         // Rotation 1 puts the hits on 1, 5, 9 and 13, each one step behind a
                         // kick.
                         b.steps (4, euclid (4, 16, 1), 30 + n);
                         b.cord (2, kSrcLlamadaEnv, 4, kDstCutoff, 0.4f);

                         if (i % 2 == 0)
                         {
                             b.cord (1, kSrcColgarOut, 2, kDstAudioIn, 0.5f);
                             b.off (5);
                         }
                         else
                         {
                             b.cord (4, kSrcLlamadaEnv, 5, kDstLinePan, 0.8f);
                             hatVoice (b, 5);
                             b.steps (5, "xoxoxoxoxoxoxoxo", 96);
                         }

                         b.off (6);
                         b.off (7);
                     });
    }
}
