#pragma once

#include "ArtTable.h"

namespace Linkora::Art
{
/** The pictures of each group of screens, appended to the table in this order. A group's rows
    usually draw with Drawing::custom and a paint function of the group's own file, so a new
    picture never touches the shared drawing code. */
void addWristbandTabArt (std::vector<Row>& rows);
void addWatchTabArt (std::vector<Row>& rows);
void addCalibrationArt (std::vector<Row>& rows);
void addImprintingArt (std::vector<Row>& rows);
void addChargerArt (std::vector<Row>& rows);

/** A row drawn by its own paint function (Drawing::custom), of that family and size. */
Row customRow (std::string name, Family family, int width, int height, std::function<void (juce::Graphics&, const Row&)> paint);
} // namespace Linkora::Art
