// Defines one zero-initialised global int and nothing more.
int dummy_gallery_options;
