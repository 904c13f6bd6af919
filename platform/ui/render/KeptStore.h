#pragma once
// A view that draws its content (drawsContent) and changes size with every
// picture it shows (a web page, as tall as each page) may say so by also
// deriving from KeptStore: the compositor then keeps its backing store's
// memory and texture across sizes. A picture no larger than the store is
// drawn over its top-left corner, cleared once where it draws, and uploaded
// there into the kept texture (the edge beyond repeated one pixel, so a
// stretched store samples as at the texture's own edge); a larger one grows
// them to its size. So a view showing page after page allocates and clears
// its store's memory once per size it grows to, not once per page.
//
// The store still belongs to the compositor: it and its texture go when
// the view leaves its window, and with the compositor's GL context. It
// holds the largest picture's memory while the view shows smaller ones.
//
// Main thread only.

namespace ui {

class KeptStore {
protected:
    ~KeptStore() = default;
};

}  // namespace ui
