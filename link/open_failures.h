// Why a port did not open, in the operator's words. The platform lines give these texts for the
// common causes, with the system's own text beside them where it has one, so the port dialog and
// taxiprog-cli say the same thing for the same cause.
#pragma once

namespace taxi {

inline constexpr const char* NO_DEVICE_FOR_PORT = "за этим номером нет устройства";
inline constexpr const char* NO_SUCH_DEVICE = "нет такого устройства";
inline constexpr const char* NOT_A_SERIAL_PORT = "это не последовательный порт";
inline constexpr const char* DEVICE_IN_USE = "занят другой программой";
#ifdef _WIN32
// Windows refuses a port that another program holds with the same code as one the user may not use.
inline constexpr const char* ACCESS_DENIED = "занят другой программой или нет доступа";
#else
inline constexpr const char* ACCESS_DENIED = "нет доступа";
inline constexpr const char* DIALOUT_HINT = "нужна группа dialout: sudo usermod -aG dialout $USER, затем войти снова";
#endif

}  // namespace taxi
