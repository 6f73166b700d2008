// The calling thread's last-error text set to a text of the layer's own.
#pragma once

namespace brxlink {

void SetLastErrorText(const char* text);

} // namespace brxlink
