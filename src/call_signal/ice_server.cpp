#include "call_signal/ice_server.hpp"

namespace tarnwick::call {

using namespace protocol;

const RecordSpec<IceServer>& record_spec(Tag<IceServer>) {
    static constexpr Field<IceServer> fields[] = {
        required_field<&IceServer::urls>("urls"),
        defaulted_field<&IceServer::username>("username"),
        defaulted_field<&IceServer::credential>("credential"),
    };
    static constexpr RecordSpec<IceServer> spec{"struct IceServer", fields};
    return spec;
}

}  // namespace tarnwick::call
