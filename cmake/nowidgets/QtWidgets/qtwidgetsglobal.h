#error "vxcore links QtCore and QtGui only: move widget code to the windowed layer"
