VERSION 2.00
Begin Form Modes
   Begin KVQry Qry0
      accessmode      =   0
   End
   Begin KVQry Qry1
      accessmode      =   1
   End
   Begin KVQry Qry2
      accessmode      =   2
   End
   Begin KVQry Qry3
      accessmode      =   3
   End
   Begin KVQry Qry4
      accessmode      =   4
   End
End
