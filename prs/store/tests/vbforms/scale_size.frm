VERSION 2.00
Begin Form Scaled
   ScaleHeight     =   4410
   ScaleWidth      =   6570
   Height          =   4815
End
