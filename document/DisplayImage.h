// Which of the document's images is "the shown image": the one the view paints and the one
// every exported, mailed or palette-texture picture is made from, so both follow one rule.
#pragma once

class CRasterImage;

// The coloured image when Show Colors is on and it has pixels of the working image's
// size, else the working image. (The coloured image is a coloured copy of the working
// one; one of another size would not match the view's mapping, so it is not shown.)
const CRasterImage& SelectDisplayImage(const CRasterImage& colored, const CRasterImage& work, bool showColors);
