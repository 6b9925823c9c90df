/*
 * Defines the sources' destructor and the course letters, one byte each.
 */
#include "core/line_source/line_source.h"

LineSource::~LineSource() = default;

const Text LevelLetters = cp1251::FromUtf8(" аовлыдфжпркгенмьитушсцщчйзябюхэъ");
