# The core layer's sources, relative to app/. One list, read by app/CMakeLists.txt and by the
# fuzz project (fuzz/CMakeLists.txt), which compiles the same units with clang and sanitizers.
set(QR_CORE_SOURCES
  core/column_match.cpp
  core/csv_merge.cpp
  core/csv_row.cpp
  core/location_order.cpp
  core/location_text.cpp
  core/module.cpp
  core/report_selection.cpp
  core/row_columns.cpp
  core/save_all.cpp
  core/text_rules.cpp
  models/appliance.cpp
  models/report_context.cpp
  models/report_settings.cpp
  platform/documents_folder.cpp
  platform/errors.cpp
  platform/file_io.cpp
  platform/key_value_store.cpp
  platform/ui_memory.cpp
  csv_parser.cpp
  location_editor_controller.cpp
  location_edits.cpp
  report_csv_adapter.cpp
  site_details_loader.cpp
)
