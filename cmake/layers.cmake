# The layers: which folders each folder's sources may include, and which may name Qt. Read by the
# build's check of the includes (check_layers.cmake) and by the check that the table of layers in
# docs/development.md says the same (check_layer_table.cmake).
# data < forms, files < link < trace, journal < ui, cli < app; sim over the core and the traces.
# The link takes what it needs of the files (the port names, the trace file) from the programs'
# entries, so it includes nothing from files/. Only the journal names SQLite.
set(layer_folders data forms files link trace journal ui cli sim app)
set(allowed_data "data")
set(allowed_forms "data;forms")
set(allowed_files "data;files")
set(allowed_link "data;link")
set(allowed_trace "data;link;trace")
set(allowed_journal "data;files;link;journal")
set(allowed_ui "data;forms;files;link;journal;ui")
set(allowed_cli "data;forms;files;link;trace;journal;cli")
set(allowed_sim "data;forms;files;link;trace;sim")
set(allowed_app "data;forms;files;link;journal;ui;app")
# The folders that include no Qt header, and the Qt line of link/, the one file there that may.
set(qt_free_folders data forms files link trace journal cli sim)
set(qt_allowed "link/qt_serial_backend.cpp;link/qt_serial_backend.h")
