# Every reader of outside input has a fuzz target here: name, then the libraries it needs.
# Its seed corpus is fuzz/corpus/<name>/ and inputs that once crashed it are kept in fuzz/crashes/<name>/.
ombrix_fuzz_target(fuzz_memfile ombrix_geometry)
ombrix_fuzz_target(fuzz_ini_reader ombrix_settings)
ombrix_fuzz_target(fuzz_geometry_blocks ombrix_geometry)
ombrix_fuzz_target(fuzz_path_dxf_reader ombrix_path_dxf)
ombrix_fuzz_target(fuzz_region_engine ombrix_path_region)
ombrix_fuzz_target(fuzz_synchro_points ombrix_geometry)
ombrix_fuzz_target(fuzz_glyph_outline ombrix_gdi)
ombrix_fuzz_target(fuzz_expr_evaluator ombrix_expr)
ombrix_fuzz_target(fuzz_zip_extract ombrix_geometry)
ombrix_fuzz_target(fuzz_settings_records ombrix_settings)
ombrix_fuzz_target(fuzz_csv_records ombrix_settings)
ombrix_fuzz_target(fuzz_collection_block ombrix_model)
