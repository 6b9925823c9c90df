#include "core/line_source/line_source.h"

LineSource::~LineSource() = default;
