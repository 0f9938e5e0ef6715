#pragma once

#include "presets/Preset.h"

// The factory presets that are written out by hand: INIT, the bank heads and the lessons.
namespace vorn::tembra::factory
{
    Preset initPreset();

    Preset madrugadaHead();
    Preset ocupadaHead();
    Preset tonoDeMarcarHead();
    Preset equivocadoHead();
    Preset sinTonoHead();
    Preset cuevaHead();
    Preset distanciaHead();
    Preset cableSubmarinoHead();
    Preset estaticaHead();
    Preset mananaHead();
    Preset cruceHead();
    Preset operadorHead();

    Preset lessonLocks();
    Preset lessonCableLock();
    Preset lessonConditions();
    Preset lessonRetrig();
    Preset lessonCords();
    Preset lessonSlide();
}
