// The software updater. Until it lands it never runs, so the menu shows no update item.
#pragma once

namespace tessalo {

class UpdateController {
 public:
  static UpdateController& shared();

  // Starts the updater once at launch.
  void start();
  // Asks for update information without showing the updater's own window.
  void checkQuietly();
};

}  // namespace tessalo
