// Overload{...}: several lambdas as one visitor for std::visit.
#pragma once

namespace tarnwick {

template <class... F>
struct Overload : F... {
    using F::operator()...;
};
template <class... F>
Overload(F...) -> Overload<F...>;

}  // namespace tarnwick
